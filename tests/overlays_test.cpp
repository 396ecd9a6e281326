// The starfield, the invincibility bar, the message line, the death check
// and the game-over texts with the high score.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/virtual_process.h"
#include "app/win_main.h"
#include "game/bird.h"
#include "game/creatures.h"
#include "game/effects.h"
#include "game/game_reset.h"
#include "game/items.h"
#include "game/main_loop.h"
#include "game/overlays.h"
#include "hosts/virtual/virtual_host.h"
#include "picture_checks.h"
#include "platform/shell.h"
#include "settings/settings.h"
#include "system/gx.h"
#include "system/system.h"
#include "test_support.h"

namespace {

// Each test begins on a fresh device in a running game, with the bird alive at (112, 152). Power
// is above 0, so the death check stays quiet until a test sets Power to 0 itself.
class OverlaysTest : public DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    GameState = Playing;
    PlayerX = 112;
    PlayerY = 152;
    Power = 3;
  }

  // A debris slot counts as in use while its Life is not 0.
  static int CountFragments() {
    int n = 0;
    for (int i = 0; i < DebrisSlots; ++i) n += DebrisTable.Life[i] ? 1 : 0;
    return n;
  }

  // A play frame with nothing on the field but what the test put there.
  static void QuietPlayFrame() {
    // Emptied before each frame, not just once per test, so nothing that appeared in an earlier
    // frame can reach the bird or the score. Items are left as the test set them.
    for (int i = 0; i < CreatureSlots; ++i) CreatureTable.Kind[i] = NoCreature;
    PendingLinks = 0;
    PlayFrame();
  }
};

}  // namespace

TEST_F(OverlaysTest, StarsStreamDownDuringARushAndReenterAtTheTop) {
  struct Case {
    int32_t y, y2;
  };
  // A rush moves a star down 5 pixels per update. A star that lands on 320 stays there for that
  // frame; one that would pass it (316 + 5 = 321) comes back at 16, just below the score band. A
  // star still inside the band (5) simply moves on.
  const Case cases[] = {{100, 105}, {315, 320}, {316, 16}, {5, 10}};
  for (const Case& c : cases) {
    StartFreshDevice();
    RushTimer = 3;
    ShakeTimer = 10;  // no shake while the rush runs
    StarField.X[7] = 50;
    StarField.Y[7] = c.y;
    UpdateStars();
    EXPECT_EQ(StarField.Y[7], c.y2) << c.y;
    EXPECT_EQ(StarField.X[7], 50) << c.y;
  }
}

TEST_F(OverlaysTest, TheShakeJittersStarsWithinTheField) {
  ShakeTimer = 10;
  StarField.X[0] = 0;
  // From 3, a step of 2 would reach 5 at most, so finding the star at 16 or below after the first
  // update shows that the place is clamped.
  StarField.Y[0] = 3;  // under the score line until it moves
  // The far corner: a star is 5 x 5, so 235 and 315 are the last places where it fits into 240 x
  // 320.
  StarField.X[1] = 235;
  StarField.Y[1] = 315;
  StarField.X[2] = 100;
  StarField.Y[2] = 100;
  int32_t x2 = 100;
  int32_t y2 = 100;
  bool moved = false;
  for (int frame = 0; frame < 50; ++frame) {
    UpdateStars();
    for (int i = 0; i < StarCount; ++i) {
      EXPECT_GE(StarField.X[i], 0);
      EXPECT_LE(StarField.X[i], 235);
      EXPECT_GE(StarField.Y[i], 16);
      EXPECT_LE(StarField.Y[i], 315);
    }
    // Star 2 is compared with its place one frame earlier, so the limit of 2 pixels holds per step
    // and the drift over many frames does not matter.
    EXPECT_LE(std::abs(StarField.X[2] - x2), 2);
    EXPECT_LE(std::abs(StarField.Y[2] - y2), 2);
    moved = moved || StarField.X[2] != x2 || StarField.Y[2] != y2;
    x2 = StarField.X[2];
    y2 = StarField.Y[2];
  }
  // Without this, stars that lie still would pass all the checks above.
  EXPECT_TRUE(moved);

  // Without a rush or a shake they lie still.
  ShakeTimer = 0;
  UpdateStars();
  EXPECT_EQ(StarField.X[2], x2);
  EXPECT_EQ(StarField.Y[2], y2);
}

TEST_F(OverlaysTest, TheFlickerShowsTheStarsEveryOtherFrame) {
  // ShowsSheetCell passes over key pixels and would be true for an empty cell, so the picture must
  // exist before the check means anything.
  ASSERT_TRUE(SheetHasPicture(8, 64, 5, 5)) << "the sheet has no star pictures";
  for (int i = 0; i < StarCount; ++i) {
    // Side by side without overlap, so no star covers another; star 45 lies at x 225.
    StarField.X[i] = 5 * i;
    StarField.Y[i] = 100;
  }
  for (const int8_t flicker : {0, 1, 2, 29}) {
    // Wiped each time, or the stars of an even value would still be there for the odd one that
    // follows.
    FillRectBlack(BackBuffer, 0, 16, 240, 304);
    StarFlickerTimer = flicker;
    UpdateStars();
    if (flicker % 2 == 0) {
      EXPECT_TRUE(ShowsSheetCell(StarField.X[45], 100, 8, 64, 5, 5)) << int(flicker);  // 45 mod 4 = 1
    } else {
      EXPECT_TRUE(ScreenIsBlack(0, 100, 240, 5)) << int(flicker);
    }
  }
}

TEST_F(OverlaysTest, TheBarIsCappedAt240AndCountsDown) {
  struct Case {
    int32_t before, after;
  };
  // The cap comes first, then the countdown: 252 becomes 240 and then 239. At 0 the timer stays
  // and does not go negative.
  const Case cases[] = {{252, 239}, {240, 239}, {241, 239}, {100, 99}, {1, 0}, {0, 0}};
  for (const Case& c : cases) {
    MutekiTimer = c.before;
    DrawMutekiBar();
    EXPECT_EQ(MutekiTimer, c.after) << c.before;
  }

  // A link picked up at 235: 252 for the rest of the frame, 239 on the bar.
  MutekiTimer = 235;
  // Laid exactly on the bird, so that UpdateItems picks it up. The cap belongs to DrawMutekiBar,
  // which is why the timer may stand above 240 in between.
  ItemTable.Kind[0] = Link;
  ItemTable.X[0] = PlayerX;
  ItemTable.Y[0] = PlayerY;
  UpdateItems();
  EXPECT_EQ(MutekiTimer, 252);
  DrawMutekiBar();
  EXPECT_EQ(MutekiTimer, 239);
  DrawMutekiBar();
  EXPECT_EQ(MutekiTimer, 238);
}

TEST_F(OverlaysTest, TheBarShowsItsArtAndRepeatsTheLastColumnBeyond224) {
  ASSERT_TRUE(SheetHasPicture(32, 64, 224, 4)) << "the sheet has no bar picture";
  MutekiTimer = 240;
  DrawMutekiBar();  // 239 wide
  for (int32_t y = 0; y < 4; ++y) {
    // The art covers sheet columns 32 to 255, which is 224 pixels; the rest of a longer bar
    // repeats column 255.
    for (int32_t x = 0; x < 224; ++x) ASSERT_EQ(ScreenPixel(x, 16 + y), SheetPixel(32 + x, 64 + y)) << x;
    for (int32_t x = 224; x < 239; ++x) ASSERT_EQ(ScreenPixel(x, 16 + y), SheetPixel(255, 64 + y)) << x;
  }
  EXPECT_TRUE(ScreenIsBlack(239, 16, 1, 4));

  // The longer bar has to go first, since its pixels would fail the check for black to the right
  // of column 30.
  FillRectBlack(BackBuffer, 0, 16, 240, 304);
  MutekiTimer = 31;
  DrawMutekiBar();  // 30 wide
  EXPECT_TRUE(ShowsSheetCell(0, 16, 32, 64, 30, 4));
  EXPECT_TRUE(ScreenIsBlack(30, 16, 210, 4));
}

TEST_F(OverlaysTest, AMessageStaysEightFramesAndANewOneStartsAfresh) {
  ShowMessage("Muteki");
  for (int frame = 1; frame <= 8; ++frame) {
    EXPECT_NE(MessageTimer, 0) << frame;
    DrawMessage();
  }
  EXPECT_EQ(MessageTimer, 0);
  DrawMessage();
  EXPECT_EQ(MessageTimer, 0);

  ShowMessage("Gather");
  // Five of the eight frames are used up, so a message that kept the old timer would last three
  // frames, not eight.
  for (int frame = 0; frame < 5; ++frame) DrawMessage();
  ShowMessage("14 links");
  EXPECT_STREQ(MessageText, "14 links");
  int frames = 0;
  while (MessageTimer) {
    DrawMessage();
    ++frames;
  }
  EXPECT_EQ(frames, 8);
}

TEST_F(OverlaysTest, TheMessageIsDrawnCentredOnItsRow) {
  bool drawable = false;
  ShowMessage("Speed up");
  for (int frame = 1; frame <= 9; ++frame) {
    // Without the wipe, the text drawn in frame 8 would still be seen in frame 9.
    FillRectBlack(BackBuffer, 0, 16, 240, 304);
    DrawMessage();
    // "Speed up" is 8 long: column 5, y 13 x 12 + 2 = 158.
    const bool shown = ShowsText(5, 12, "Speed up", &drawable);
    ASSERT_TRUE(drawable) << "the sheet has no font";
    EXPECT_EQ(shown, frame <= 8) << frame;
    if (frame > 8) {
      EXPECT_TRUE(ScreenIsBlack(0, 158, 240, 13)) << frame;
    }
  }
}

TEST_F(OverlaysTest, TheDeathCheckDestroysTheBirdOnce) {
  HurtCooldown = 0;
  Power = 1;
  CheckDeath();
  EXPECT_EQ(PlayerDead, 0);
  EXPECT_EQ(GameState, Playing);

  Power = 0;
  PlayerX = 60;
  PlayerY = 90;
  // Cleared so that the 1 below can only come from CheckDeath. The latch keeps a button held
  // during the death from leaving the game-over screen at once.
  ButtonLatch = 0;
  CheckDeath();
  EXPECT_EQ(PlayerDead, 1);
  EXPECT_EQ(GameState, GameOver);
  EXPECT_EQ(ButtonLatch, 1);
  ASSERT_EQ(CountFragments(), 8);
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(DebrisTable.X[i], 62);
    EXPECT_EQ(DebrisTable.Y[i], 92);
    EXPECT_LT(DebrisTable.SheetX[i], 8);  // the bird's first frame, cell (0, 0)
    EXPECT_LT(DebrisTable.SheetY[i], 8);
  }
  // Power is still 0, but the bird is already dead: a second check must neither add fragments nor
  // set the latch again, which would hold back a fresh press.
  ButtonLatch = 0;
  CheckDeath();
  EXPECT_EQ(CountFragments(), 8);
  EXPECT_EQ(ButtonLatch, 0);
}

TEST_F(OverlaysTest, TheFragmentsOfTheBirdFlyFromTheFrameAfterItsDeath) {
  Power = 0;
  HurtCooldown = 0;
  QuietPlayFrame();
  ASSERT_EQ(GameState, GameOver);
  ASSERT_EQ(CountFragments(), 8);
  // Made after the debris pass, where the bird died: not moved yet.
  const int32_t life = DebrisTable.Life[0];
  EXPECT_EQ(DebrisTable.X[0], PlayerX + 2);
  EXPECT_EQ(DebrisTable.Y[0], PlayerY + 2);
  QuietPlayFrame();
  EXPECT_EQ(DebrisTable.Life[0], life - 1);
  EXPECT_LT(DebrisTable.Y[0], PlayerY + 2);  // on its way up
}

TEST_F(OverlaysTest, TheFrameOfTheDeathShowsGameOverAndTheNewHighScore) {
  SaveRecord.highScore = 12;
  Score = 57;
  Power = 0;
  HurtCooldown = 0;
  QuietPlayFrame();
  ASSERT_EQ(GameState, GameOver);
  EXPECT_EQ(SaveRecord.highScore, 57);
  bool drawable = false;
  const bool gameOver = ShowsText(4, 11, "Game Over", &drawable);  // at (52, 145)
  ASSERT_TRUE(drawable) << "the sheet has no font";
  EXPECT_TRUE(gameOver);
  // The score is shown with a zero behind it, so 57 reads as 570.
  EXPECT_TRUE(ShowsText(6, 13, "HS-570", &drawable));  // centred, y 171
}

TEST_F(OverlaysTest, TheHighScoreKeepsTheBestScoreWithinSixteenBits) {
  struct Case {
    int32_t score;
    int16_t before, after;
  };
  // The score is limited before it is narrowed to 16 bits. Cut off instead, 65541 would become 5
  // and lose against 9, and 32768 would turn negative.
  const Case cases[] = {
      {57, 12, 57},       {12, 57, 57},       {57, 57, 57},       {0, -5, 0},
      {32767, 100, 32767}, {32768, 100, 32767}, {70000, 32767, 32767}, {65536 + 5, 9, 32767},
  };
  for (const Case& c : cases) {
    SaveRecord.highScore = c.before;
    Score = c.score;
    DrawGameOver();
    EXPECT_EQ(SaveRecord.highScore, c.after) << c.score << " over " << c.before;
  }
}

TEST_F(OverlaysTest, PointsArrivingAfterTheDeathStillReachTheHighScore) {
  SaveRecord.highScore = 0;
  Score = 20;
  Power = 0;
  // Five points are still to come when the bird dies in the first frame, so the high score has to
  // be compared again in later game-over frames: 20 + 5 = 25.
  BonusTimer = 5;
  HurtCooldown = 0;
  for (int frame = 0; frame < 8; ++frame) QuietPlayFrame();
  EXPECT_EQ(Score, 25);
  EXPECT_EQ(SaveRecord.highScore, 25);
}

namespace {

// Starts a run with button A, ends it at Score 57, opens the menu and taps
// "Quit". Runs at the message drain after `presents` frames.
void EndARunAndQuit(uint32_t presents, void* context) {
  // Text row 5 begins at y 13 x 5 + 2 = 67; 6 more pixels lead to the middle of the 13-pixel row,
  // y 73.
  const int32_t quitY = 13 * 5 + 2 + 6;
  auto* sawGameOver = static_cast<bool*>(context);
  switch (presents) {
    case 1: VirtualKey(DefaultKeyA, true); break;
    case 2: VirtualKey(DefaultKeyA, false); break;
    case 6:
      // Nothing left on the field that could still score in this frame.
      for (int i = 0; i < ItemSlots; ++i) ItemTable.Kind[i] = NoItem;
      for (int i = 0; i < CreatureSlots; ++i) CreatureTable.Kind[i] = NoCreature;
      Score = 57;
      Power = 0;
      break;
    // Looked at before the menu opens, because the menu replaces the game-over state.
    case 7: *sawGameOver = GameState == GameOver && SaveRecord.highScore == 57; break;
    // A touch that starts in the bottom right corner opens the menu. It is lifted before the next
    // one, so that "Quit" gets a tap of its own.
    case 9: VirtualPenDown(230, 310); break;
    case 10: VirtualPenUp(); break;
    case 11:
      VirtualPenMove(100, quitY);
      VirtualPenDown(100, quitY);
      break;
    case 12: VirtualPenUp(); break;
    default: break;
  }
  // A way out if "Quit" is missed: the test then fails on its frame count and does not hang.
  if (presents > 100) VirtualCloseWindow();
}

}  // namespace

TEST_F(OverlaysTest, QuitAfterARunWritesTheNewHighScore) {
  CreateDirectory((folder_ + "/tavoni").c_str());
  // An older high score of 12 lets the test tell a newly written file from the one it began with.
  WriteBytes(folder_ + "/tavoni/tavoni.sav", SettingsFileBytes(DefaultWait, 12));

  StartVirtualProcess(DisplayColor);
  setenv("XDG_DATA_HOME", folder_.c_str(), 1);
  bool sawGameOver = false;
  SetVirtualScript(EndARunAndQuit, &sawGameOver);
  const int status = WinMain(nullptr, nullptr, nullptr, SW_SHOW);
  // The script holds a pointer to the local sawGameOver, so it is taken out before the test
  // returns.
  SetVirtualScript(nullptr, nullptr);
  unsetenv("XDG_DATA_HOME");
  BackBuffer = nullptr;

  EXPECT_EQ(status, 0);
  EXPECT_TRUE(sawGameOver);
  EXPECT_LT(VirtualPresents(), 20u);  // ended through "Quit", not the timeout
  const std::vector<uint8_t> bytes = ReadBytes(folder_ + "/tavoni/tavoni.sav");
  // Checked before decoding, since DecodeSaveRecord is given no length.
  ASSERT_EQ(bytes.size(), SaveRecordBytes);
  SaveRecordLayout written = {};
  DecodeSaveRecord(bytes.data(), written);
  EXPECT_EQ(written.highScore, 57);
  EXPECT_EQ(written.wait, 19);
  // With the old high score the sum would be 31; 76 shows that the checksum was made anew for the
  // new one.
  EXPECT_EQ(written.checksum, 19 + 0 + 57);  // wait + spare + highScore
}
