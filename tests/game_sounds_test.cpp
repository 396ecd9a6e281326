// Which effect the items, the chain, the shots and the death check start, and
// in which order when the frame's allowance runs short.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "game/bird.h"
#include "game/creatures.h"
#include "game/effects.h"
#include "game/items.h"
#include "game/main_loop.h"
#include "game/overlays.h"
#include "sound_test_helpers.h"

namespace {

// Each case sets the game up by hand, runs one update function directly and then compares the
// mixed output with a reference mix. Several cases share one test, so they call ResetRun between
// them, as SetUp runs only once per test.
class GameSoundsTest : public SoundTest {
 protected:
  void SetUp() override {
    SoundTest::SetUp();
    ResetRun();
  }

  // Empties the tables a pickup could disturb and sets the bird alive, vulnerable and with no
  // chain. ShotTable and Score are left as they are, so a case that needs a shot fills in its slot
  // itself.
  static void ResetRun() {
    for (int i = 0; i < ItemSlots; ++i) ItemTable.Kind[i] = NoItem;
    for (int i = 0; i < CreatureSlots; ++i) CreatureTable.Kind[i] = NoCreature;
    for (int i = 0; i < PopupSlots; ++i) PopupTable.Life[i] = 0;
    for (int i = 0; i < DebrisSlots; ++i) DebrisTable.Life[i] = 0;
    GameState = Playing;
    PlayerX = 112;
    PlayerY = 152;
    PlayerDead = 0;
    Power = 3;
    HurtCooldown = 0;
    MutekiTimer = 0;
    RushTimer = 0;
    LinkCount = 0;
    BonusTimer = 0;
    // Each effect that starts uses up one of these, so a case can count starts by what is left.
    SoundAllowance = 4;
  }

  // Puts the item exactly on the bird, so a single UpdateItems collects it. After ResetRun it is
  // the only item in the table.
  static void PickUp(int8_t kind) {
    ItemTable.Kind[0] = kind;
    ItemTable.X[0] = PlayerX;
    ItemTable.Y[0] = PlayerY;
    UpdateItems();
  }

  // Mixes what the frame started and compares it with the effects expected;
  // an empty list means silence.
  static void ExpectHeard(std::initializer_list<int> ids, const std::string& what) {
    for (int i = 0; i < 6; ++i) WaitAndMix(38);
    if (ids.size() == 0) {
      EXPECT_TRUE(SilentFrom(0)) << what;
    } else {
      // Without this check, a silent recording would match a reference mix that was silent too.
      EXPECT_FALSE(SilentFrom(0)) << what;
      EXPECT_LE(LargestDifference(0, ExpectedMix(ids, VirtualAudioLength())), 3) << what;
    }
    // Quiet again before the next case: every effect has run out.
    for (int i = 0; i < 80; ++i) WaitAndMix(38);
    // The comparisons start at sample 0, so the next case needs an empty recording.
    ClearVirtualAudio();
  }
};

}  // namespace

TEST_F(GameSoundsTest, EachItemKindStartsItsOwnEffect) {
  struct Case {
    int8_t kind;
    int sound;
  };
  const Case cases[] = {
      {Turner, SoundBonePluck},        {Link, SoundLinkChirp},        {FivePoints, SoundPointsDing},
      {Gather, SoundGatherWhoosh},     {TwoPoints, SoundPointsDing},  {Sweeper, SoundSweeperSwish},
      {Warp, SoundWarpRing},           {Quake, SoundQuakeBwop},       {Muteki, SoundMutekiSparkle},
      {FlyerCall, SoundFlyerCallWhoosh}, {Flyer, SoundClick},         {PowerUp, SoundPowerSwoop},
      {SpeedUp, SoundSpeedZip},        {Rush, SoundRushTrill},
  };
  for (const Case& c : cases) {
    ResetRun();
    if (c.kind == Sweeper) {
      // Three obstacles cleared, one sound.
      for (int i = 0; i < 3; ++i) {
        CreatureTable.Kind[i] = Obstacle;
        CreatureTable.X[i] = 20 + 40 * i;
        CreatureTable.Y[i] = 260;
      }
    }
    PickUp(c.kind);
    // One start was used, 4 - 1 = 3, even where the Sweeper removes three creatures.
    EXPECT_EQ(SoundAllowance, 3) << int(c.kind);
    ExpectHeard({c.sound}, "kind " + std::to_string(c.kind));
  }
}

TEST_F(GameSoundsTest, TheHazardSoundsAsItActs) {
  MutekiTimer = 30;
  PickUp(Hazard);
  ExpectHeard({SoundSkullCrunch}, "invincible");

  ResetRun();
  PickUp(Hazard);
  ExpectHeard({SoundHurtZap}, "hurt");

  ResetRun();
  HurtCooldown = 6;
  PickUp(Hazard);
  // The allowance is untouched, so the hit was not merely inaudible: no start was spent on it.
  EXPECT_EQ(SoundAllowance, 4);
  ExpectHeard({}, "cooling down");
}

// With both effects mixed together their order cannot be heard. The cases with an allowance of 1
// reveal it: from 9 links, the tenth spends the only start on the sting and the chirp is dropped.
TEST_F(GameSoundsTest, GoodAndGreatSoundBeforeTheLinkItself) {
  struct Case {
    int32_t linksBefore;
    int8_t allowance;
    std::initializer_list<int> heard;
  };
  const Case cases[] = {
      {9, 4, {SoundGoodSting, SoundLinkChirp}},
      {19, 4, {SoundGreatFanfare, SoundLinkChirp}},
      {9, 1, {SoundGoodSting}},  // only one start left: the announcement's
      {19, 1, {SoundGreatFanfare}},
      {12, 4, {SoundLinkChirp}},  // "13 links" is silent
  };
  for (const Case& c : cases) {
    ResetRun();
    LinkCount = c.linksBefore;
    SoundAllowance = c.allowance;
    PickUp(Link);
    ExpectHeard(c.heard, std::to_string(c.linksBefore + 1) + " links, allowance " + std::to_string(c.allowance));
  }
}

TEST_F(GameSoundsTest, AShotHurtingTheBirdSoundsAndSoDoesTheDeath) {
  ShotTable.Active[0] = 1;
  ShotTable.X[0] = 110;
  ShotTable.Y[0] = 152;
  ShotTable.DX[0] = 4;
  ShotTable.DY[0] = 0;
  UpdateShots();
  ExpectHeard({SoundHurtZap}, "shot hits");

  ResetRun();
  MutekiTimer = 20;
  ShotTable.Active[0] = 1;
  ShotTable.X[0] = 110;
  ShotTable.Y[0] = 152;
  UpdateShots();
  // ResetRun does not clear Score, so a point given for the earlier, hurting shot would show up
  // here too.
  EXPECT_EQ(Score, 1);
  ExpectHeard({}, "shot on the invincible bird");

  ResetRun();
  Power = 0;
  CheckDeath();
  ExpectHeard({SoundDeathCrunch}, "death");
}
