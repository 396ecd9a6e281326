// The chain: what each link pays and announces, the bonus of "Good" and
// "Great", and how long the chain lives.
#include <gtest/gtest.h>

#include <string>

#include "game/bird.h"
#include "game/chain.h"
#include "game/effects.h"
#include "game/items.h"
#include "game/overlays.h"
#include "test_support.h"

namespace {

class ChainTest : public DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    PlayerX = 112;
    PlayerY = 152;
    Power = 3;
  }

  // A link item in the bird's way, picked up in this pass.
  static void PickUpLink() {
    ItemTable.Kind[0] = Link;
    ItemTable.X[0] = PlayerX;
    ItemTable.Y[0] = PlayerY;
    UpdateItems();
  }
};

}  // namespace

TEST_F(ChainTest, EachLinkAnnouncesAsItsCountSays) {
  // The message of the n-th link while no bonus runs.
  const char* const messages[21] = {
      "",        "",        "",         "",         "",         "",         "",
      "7 links", "8 links", "9 links",  "Good",     "",         "",         "13 links",
      "14 links", "15 links", "16 links", "17 links", "18 links", "19 links", "Great",
  };
  for (const int32_t bonus : {0, 5}) {
    for (int32_t n = 1; n <= 20; ++n) {
      StartFreshDevice();
      PlayerX = 112;
      PlayerY = 152;
      LinkCount = n - 1;
      BonusTimer = static_cast<int8_t>(bonus);
      PendingLinks = 0;
      PickUpLink();
      const std::string which = std::to_string(n) + (bonus ? " during a bonus" : "");
      EXPECT_EQ(LinkCount, n) << which;
      EXPECT_EQ(Score, n) << which;
      EXPECT_EQ(PopupTable.Value[0], n) << which;
      EXPECT_EQ(MutekiTimer, 17) << which;
      // While a bonus runs only "Good" and "Great" are shown.
      const char* expected = (bonus && n != 10 && n != 20) ? "" : messages[n];
      EXPECT_STREQ(MessageText, expected) << which;
      EXPECT_EQ(MessageTimer, expected[0] ? 8 : 0) << which;

      const int32_t bonusAfter = n == 10 ? 30 : n == 20 ? 60 : bonus;
      EXPECT_EQ(BonusTimer, bonusAfter) << which;
      EXPECT_EQ(StarFlickerTimer, n == 10 ? 30 : n == 20 ? 60 : 0) << which;
      EXPECT_EQ(PendingLinks, n == 10 ? 2 : 0) << which;
    }
  }
}

TEST_F(ChainTest, LinksScoreTheirCountUpToTwentyThenTwentyEach) {
  for (int32_t n = 1; n <= 24; ++n) {
    const int32_t before = Score;
    PickUpLink();
    UpdatePopups();  // the link's popup keeps the chain alive
    EXPECT_EQ(Score - before, n < 20 ? n : 20) << n;
    EXPECT_EQ(LinkCount, n < 20 ? n : 20) << n;
  }
  // The links past the 20th do not announce anything again.
  EXPECT_STREQ(MessageText, "Great");
  EXPECT_EQ(BonusTimer, 60);
  EXPECT_EQ(PendingLinks, 2);
}

TEST_F(ChainTest, TheBonusPaysAPointAFrameAtTheBirdAndKeepsTheChainAlive) {
  struct Case {
    int32_t linksBefore, bonusFrames;
  };
  for (const Case c : {Case{9, 30}, Case{19, 60}}) {
    StartFreshDevice();
    PlayerX = 112;
    PlayerY = 152;
    LinkCount = c.linksBefore;
    // Frame 0 picks up the link; every frame runs the bonus and the popups,
    // as the play frame does.
    int32_t paidFrames = 0;
    int32_t chainBrokeAt = -1;
    for (int32_t frame = 0; frame < 200 && chainBrokeAt < 0; ++frame) {
      if (frame == 0) PickUpLink();
      const int32_t before = Score;
      RunBonus();
      if (Score != before) {
        ++paidFrames;
        EXPECT_EQ(Score - before, 1);
      }
      UpdatePopups();
      if (LinkCount == 0) chainBrokeAt = frame;
      if (frame == 5) PlayerX = 40;  // the popups follow the bird
    }
    EXPECT_EQ(paidFrames, c.bonusFrames) << c.linksBefore;
    // The last bonus popup comes in frame bonusFrames - 1, and the chain
    // breaks 17 frames after it.
    EXPECT_EQ(chainBrokeAt, c.bonusFrames - 1 + 17) << c.linksBefore;
    EXPECT_EQ(Score, c.linksBefore + 1 + c.bonusFrames);
  }

  // The popups are at the bird.
  StartFreshDevice();
  PlayerX = 50;
  PlayerY = 60;
  BonusTimer = 2;
  RunBonus();
  EXPECT_EQ(PopupTable.X[0], 54);
  EXPECT_EQ(PopupTable.Y[0], 64);
  EXPECT_EQ(PopupTable.Value[0], 1);
  EXPECT_EQ(BonusTimer, 1);
}

TEST_F(ChainTest, TheBonusRunsAfterTheDeathToo) {
  PlayerDead = 1;
  BonusTimer = 3;
  for (int i = 0; i < 5; ++i) RunBonus();
  EXPECT_EQ(Score, 3);
  EXPECT_EQ(BonusTimer, 0);
}
