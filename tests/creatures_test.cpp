// The creatures: how each kind moves and looks, when it shoots, and what
// happens when it meets the bird.
#include <gtest/gtest.h>

#include "game/bird.h"
#include "game/creatures.h"
#include "game/effects.h"
#include "game/items.h"
#include "game/main_loop.h"
#include "game/new_game.h"
#include "game/random.h"
#include "game/screens.h"
#include "random_states.h"
#include "test_support.h"

namespace {

// Shared ground for these tests: a started game whose creature table is empty, a bird out of reach
// and no hurt cooldown. A test puts creatures into slots by hand, calls UpdateCreatures once per
// frame and reads the tables back. Shots, popups and debris are read from their own tables.
class CreaturesTest : public DeviceTest {
 protected:
  // The order matters. The slots are emptied after NewGame, so no creature left from starting the
  // game can move, draw random numbers or touch the bird in a test.
  void SetUp() override {
    DeviceTest::SetUp();
    ShowTitleScreen();
    NewGame();
    for (int i = 0; i < CreatureSlots; ++i) CreatureTable.Kind[i] = 0;
    // Far from every creature unless a test brings it close.
    PlayerX = 1000;
    PlayerY = 1000;
    // A cooldown above 0 suppresses every touch, so the tests in which a creature meets the bird
    // need it to start at 0.
    HurtCooldown = 0;
  }

  // Writes all six fields of the slot, so nothing of an earlier case carries over when a loop uses
  // the slot again. For an Appearing creature dir is no direction but the kind it will turn into.
  // The slot is not checked against CreatureSlots.
  static void Place(int slot, int32_t kind, int32_t x, int32_t y, int32_t dir = 1, int32_t count = 0,
                    int32_t frame = 0) {
    CreatureTable.Kind[slot] = static_cast<int8_t>(kind);
    CreatureTable.X[slot] = x;
    CreatureTable.Y[slot] = y;
    CreatureTable.Dir[slot] = dir;
    CreatureTable.Count[slot] = count;
    CreatureTable.Frame[slot] = frame;
  }

  // Counts the slots in use, wherever they lie in the table. A test that wants the shots of one
  // frame has to clear Active first.
  static int Shots() {
    int n = 0;
    for (int i = 0; i < ShotSlots; ++i) n += ShotTable.Active[i] != 0;
    return n;
  }
};

// The fields stand in the order of Place's arguments after the kind, and serve both as the start
// and as the expected end.
struct Pose {
  int32_t x, y, dir, count, frame;
};

}  // namespace

// Slot 0 alone is in use and the bird is far off, so position, direction, count and frame depend
// on the movement rules alone.
TEST_F(CreaturesTest, EachKindMovesAndAnimatesAsItsRowSays) {
  struct Case {
    const char* what;
    int32_t kind;
    Pose start;
    int frames;
    Pose want;
  };
  // Positions are held to x 0..224 and y 16..304, which keeps a 16-pixel cell inside the 240 x 320
  // screen. A walker at 224 going right would reach 226, so it is held at 224 with Dir -1, and the
  // next frame takes it to 222. Dir steers x for the wave rider and y for the swayer; the other
  // axis sways with Count and is clamped without a turn. The bouncer keeps its vertical direction
  // in Count, where a start of 0 leads downwards.
  const Case cases[] = {
      {"obstacle stands still", Obstacle, {50, 60, 0, 0, 7}, 3, {50, 60, 0, 0, 0}},
      {"walker in the middle", SideWalker, {100, 100, 1, 0, 7}, 1, {102, 100, 1, 0, 6}},
      {"walker turns at 224 and is drawn there", SideWalker, {224, 100, 1, 0, 0}, 1, {224, 100, -1, 0, 6}},
      {"walker back from 224", SideWalker, {224, 100, 1, 0, 0}, 2, {222, 100, -1, 0, 7}},
      {"walker held at 0", SideWalker, {1, 100, -1, 0, 6}, 1, {0, 100, 1, 0, 7}},
      {"up-down walker at 16 moving up", UpDownWalker, {50, 16, -1, 0, 0}, 1, {50, 16, 1, 0, 8}},
      {"up-down walker moves down next", UpDownWalker, {50, 16, -1, 0, 0}, 2, {50, 18, 1, 0, 9}},
      {"up-down walker held at 304", UpDownWalker, {50, 303, 1, 0, 9}, 1, {50, 304, -1, 0, 8}},
      {"wave rider first step", WaveRider, {100, 100, 1, 0, 0}, 1, {102, 102, 1, 1, 10}},
      {"wave rider wraps its phase", WaveRider, {100, 100, -1, 15, 10}, 1, {98, 101, -1, 0, 11}},
      {"wave rider's sway clamped at 304", WaveRider, {100, 302, 1, 2, 0}, 1, {102, 304, 1, 3, 10}},
      {"wave rider sways about its track", WaveRider, {100, 100, 1, 0, 0}, 16, {132, 100, 1, 0, 11}},
      {"wave rider turns at 224", WaveRider, {223, 100, 1, 0, 0}, 1, {224, 102, -1, 1, 10}},
      {"side runner", SideRunner, {100, 50, 1, 0, 0}, 1, {103, 50, 1, 0, 13}},
      {"side runner turns", SideRunner, {222, 50, 1, 0, 13}, 1, {224, 50, -1, 0, 12}},
      {"bouncer starts downwards", Bouncer, {100, 100, 1, 0, 0}, 1, {103, 103, 1, 1, 15}},
      {"bouncer in the lower right corner", Bouncer, {223, 303, 1, 1, 15}, 1, {224, 304, -1, -1, 14}},
      {"bouncer in the upper left corner", Bouncer, {1, 17, -1, -1, 14}, 1, {0, 16, 1, 1, 15}},
      {"up-down shooter", UpDownShooter, {100, 100, -1, 0, 0}, 1, {100, 97, -1, 0, 17}},
      {"up-down shooter turns", UpDownShooter, {100, 302, 1, 0, 17}, 1, {100, 304, -1, 0, 16}},
      {"creeper", Creeper, {100, 100, 1, 0, 0}, 1, {101, 100, 1, 1, 19}},
      {"creeper third step", Creeper, {100, 100, 1, 1, 0}, 1, {101, 100, 1, 2, 20}},
      {"creeper fourth step", Creeper, {100, 100, -1, 2, 0}, 1, {99, 100, -1, 3, 18}},
      {"creeper turns", Creeper, {224, 100, 1, 3, 0}, 1, {224, 100, -1, 0, 18}},
      {"swayer held at 224", Swayer, {223, 100, 1, 2, 0}, 1, {224, 103, 1, 3, 24}},
      {"swayer held at 0", Swayer, {2, 100, -1, 10, 24}, 1, {0, 97, -1, 11, 25}},
      {"swayer bounces in y", Swayer, {100, 17, -1, 0, 0}, 1, {102, 16, 1, 1, 24}},
      {"dasher turns at 224", Dasher, {222, 100, 1, 0, 0}, 1, {224, 100, -1, 0, 26}},
      {"dasher turns at 0", Dasher, {3, 100, -1, 0, 26}, 1, {0, 100, 1, 0, 27}},
      {"diver turns at 304", Diver, {100, 300, 1, 0, 0}, 1, {100, 304, -1, 0, 28}},
      {"diver turns at 16", Diver, {100, 20, -1, 0, 28}, 1, {100, 16, 1, 0, 29}},
  };
  for (const Case& c : cases) {
    Place(0, c.kind, c.start.x, c.start.y, c.start.dir, c.start.count, c.start.frame);
    for (int f = 0; f < c.frames; ++f) UpdateCreatures();
    EXPECT_EQ(CreatureTable.Kind[0], c.kind) << c.what;
    EXPECT_EQ(CreatureTable.X[0], c.want.x) << c.what;
    EXPECT_EQ(CreatureTable.Y[0], c.want.y) << c.what;
    EXPECT_EQ(CreatureTable.Dir[0], c.want.dir) << c.what;
    EXPECT_EQ(CreatureTable.Count[0], c.want.count) << c.what;
    EXPECT_EQ(CreatureTable.Frame[0], c.want.frame) << c.what;
  }
}

// The steps are random, so each case first looks for a generator state that yields exactly the
// steps it names. At 223 a step of 3 would give 226, which is held at 224.
TEST_F(CreaturesTest, JittererAndWandererStepAtRandomWithinTheBounds) {
  struct Case {
    const char* what;
    int32_t kind;
    int32_t x, y;
    int32_t stepX, stepY;  // the two random steps, x drawn first
    int32_t wantX, wantY, wantFrame;
  };
  const Case cases[] = {
      {"jitterer", Jitterer, 100, 100, -2, 1, 98, 101, 22},
      {"jitterer held at 0, 16", Jitterer, 0, 16, -2, -2, 0, 16, 22},
      {"jitterer held at 224, 304", Jitterer, 223, 303, 2, 2, 224, 304, 22},
      {"wanderer", Wanderer, 100, 100, -3, 2, 97, 102, 30},
      {"wanderer held at 224, 304", Wanderer, 223, 302, 3, 3, 224, 304, 30},
      {"wanderer held at 0, 16", Wanderer, 2, 17, -3, -3, 0, 16, 30},
  };
  for (const Case& c : cases) {
    // The jitterer draws one of 5 values less 2, so it steps -2..2; the wanderer draws one of 7
    // less 3, so it steps -3..3.
    const int32_t spread = c.kind == Jitterer ? 5 : 7;
    const int32_t half = spread / 2;
    // The condition has to draw as the move does, x before y and with the same spread. With
    // another order or spread the state found would give the creature other steps than the case
    // expects.
    SetRandomStateWhere([&] {
      const int32_t dx = RandomBelow(spread) - half;
      return dx == c.stepX && RandomBelow(spread) - half == c.stepY;
    });
    Place(0, c.kind, c.x, c.y);
    UpdateCreatures();
    EXPECT_EQ(CreatureTable.X[0], c.wantX) << c.what;
    EXPECT_EQ(CreatureTable.Y[0], c.wantY) << c.what;
    EXPECT_EQ(CreatureTable.Frame[0], c.wantFrame) << c.what;
    // These two kinds do not steer by Dir, so being held at a bound does not turn it.
    EXPECT_EQ(CreatureTable.Dir[0], 1) << c.what;
  }
}

// Update n shows frame 1 + n / 2 in whole numbers: 1 for the first, 2 for the second and third, 5
// for the ninth. The kind changes within the ninth update, which still leaves frame 5 and the old
// position, so the first step comes with the tenth.
TEST_F(CreaturesTest, AnAppearingCreatureSparklesForNineFramesThenBecomesItsKind) {
  Place(0, Appearing, 100, 100, WaveRider);
  const int32_t frames[9] = {1, 2, 2, 3, 3, 4, 4, 5, 5};
  for (int f = 0; f < 9; ++f) {
    EXPECT_EQ(CreatureTable.Kind[0], Appearing) << f;
    UpdateCreatures();
    EXPECT_EQ(CreatureTable.Frame[0], frames[f]) << f;
    EXPECT_EQ(CreatureTable.X[0], 100) << f;
    EXPECT_EQ(CreatureTable.Y[0], 100) << f;
  }
  EXPECT_EQ(CreatureTable.Kind[0], WaveRider);
  // Dir held the coming kind until now and has to be a direction again, and Count starts over so
  // that the wave begins at its first phase, with the step (2, 2).
  EXPECT_EQ(CreatureTable.Dir[0], 1);
  EXPECT_EQ(CreatureTable.Count[0], 0);
  UpdateCreatures();  // from now on it moves as its new kind, to the right
  EXPECT_EQ(CreatureTable.X[0], 102);
  EXPECT_EQ(CreatureTable.Y[0], 102);
  EXPECT_EQ(CreatureTable.Frame[0], 10);
}

// The generator is shared, so one draw more or less in a frame would shift every random result
// after it. The test replays the expected number of draws from a fixed state and compares the
// state UpdateCreatures leaves behind.
TEST_F(CreaturesTest, ShootersDrawTheirChanceEveryFrameEvenWhileTheBirdIsDead) {
  // Random draws one frame takes: movement draws plus one for the chance.
  const int draws[15] = {0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 3, 1, 1, 0, 3};
  PlayerDead = 1;
  for (int32_t kind = Obstacle; kind <= Wanderer; ++kind) {
    for (int i = 0; i < CreatureSlots; ++i) CreatureTable.Kind[i] = 0;
    // An Appearing creature needs a valid kind in Dir; the others get a plain direction.
    Place(0, kind, 100, 100, kind == Appearing ? SideWalker : 1);
    RandomState = 777;
    for (int d = 0; d < draws[kind]; ++d) RandomNext();
    const uint32_t expected = RandomState;
    RandomState = 777;
    UpdateCreatures();
    EXPECT_EQ(RandomState, expected) << "kind " << kind;
  }
}

// Needs SpawnShot from the effects module.
TEST_F(CreaturesTest, ShootersFireOneChanceInTheirNumber) {
  // Indexed by kind; 0 marks a kind that does not shoot. A creature fires when its draw divides by
  // its number without remainder: with 140, draws of 140 and 280 fire, 139 and 141 do not.
  const int32_t chance[15] = {0, 0, 0, 0, 0, 0, 0, 140, 125, 115, 115, 105, 105, 0, 95};
  // At least 80 pixels from the creature on both axes, so no touch mixes into the frame.
  PlayerX = 20;
  PlayerY = 300;
  for (int32_t kind = Bouncer; kind <= Wanderer; ++kind) {
    if (chance[kind] == 0) continue;
    // The two random movers spend two draws on their step first, so their chance is the third draw
    // of the frame.
    const int moves = kind == Jitterer || kind == Wanderer ? 2 : 0;
    for (int32_t value : {chance[kind], 2 * chance[kind], chance[kind] - 1, chance[kind] + 1}) {
      // Shots of the draw before would add to the count and could keep the new shot out of slot 0.
      for (int i = 0; i < ShotSlots; ++i) ShotTable.Active[i] = 0;
      SetRandomStateWhere([&] {
        for (int m = 0; m < moves; ++m) RandomNext();
        return RandomNext() == value;
      });
      Place(0, kind, 100, 100);
      UpdateCreatures();
      const bool fires = value % chance[kind] == 0;
      EXPECT_EQ(Shots(), fires ? 1 : 0) << "kind " << kind << " draw " << value;
      if (fires) {
        // The shot starts where the creature stands after its move: a bouncer placed at (100, 100)
        // fires from (103, 103).
        EXPECT_EQ(ShotTable.X[0], CreatureTable.X[0]) << "kind " << kind;
        EXPECT_EQ(ShotTable.Y[0], CreatureTable.Y[0]) << "kind " << kind;
      }
    }
  }
}

// A hurt takes one Power and one SpeedBonus, the latter not below 0. The cooldown of 12 starts on
// each of these touches, also when there is no power left to lose and when a sparkling creature
// pays its point.
TEST_F(CreaturesTest, TheVulnerableBirdIsHurtOnlyByACreatureThatHasAppeared) {
  PlayerX = 100;
  PlayerY = 100;
  struct Case {
    int32_t kind;
    int32_t power, speedBonus;
    int32_t wantPower, wantSpeedBonus, wantScore;
  };
  const Case cases[] = {
      {SideWalker, 3, 2, 2, 1, 0},
      {SideWalker, 3, 0, 2, 0, 0},
      {Obstacle, 1, 1, 0, 0, 0},
      {Diver, 0, 2, 0, 2, 0},     // no power left: speed kept too
      {Appearing, 3, 2, 3, 2, 1},  // still sparkling: a point instead
  };
  for (const Case& c : cases) {
    for (int i = 0; i < CreatureSlots; ++i) CreatureTable.Kind[i] = 0;
    Place(0, c.kind, 110, 95, c.kind == Appearing ? Dasher : 1);
    Power = c.power;
    SpeedBonus = c.speedBonus;
    Score = 0;
    HurtCooldown = 0;
    // At 0 the bird is vulnerable; with time left on this timer the touch would destroy the
    // creature instead.
    MutekiTimer = 0;
    UpdateCreatures();
    EXPECT_EQ(Power, c.wantPower) << "kind " << c.kind;
    EXPECT_EQ(SpeedBonus, c.wantSpeedBonus) << "kind " << c.kind;
    EXPECT_EQ(Score, c.wantScore) << "kind " << c.kind;
    EXPECT_EQ(HurtCooldown, 12) << "kind " << c.kind;
    EXPECT_EQ(CreatureTable.Kind[0], c.kind) << "kind " << c.kind << " stays";
  }
}

// An obstacle does not move, so the offsets placed are the ones tested. The last case is near
// enough in x but not in y, which is no touch.
TEST_F(CreaturesTest, ATouchIsLessThanSixteenPixelsOnBothAxes) {
  struct Case {
    int32_t dx, dy;
    bool touches;
  };
  const Case cases[] = {{15, 15, true}, {-15, -15, true}, {16, 0, false}, {-16, 0, false},
                        {0, 16, false}, {0, -16, false}, {15, -16, false}};
  for (const Case& c : cases) {
    PlayerX = 100;
    PlayerY = 100;
    Power = 3;
    // Each touch sets the cooldown to 12, which would hide the touch of the next case.
    HurtCooldown = 0;
    Place(0, Obstacle, 100 + c.dx, 100 + c.dy);
    UpdateCreatures();
    EXPECT_EQ(Power, c.touches ? 2 : 3) << c.dx << "," << c.dy;
  }
}

// Both obstacles are 10 pixels away. The cooldown set by the first already holds for the second
// within the same update; otherwise Power would fall to 1.
TEST_F(CreaturesTest, OnlyTheFirstOfTwoCreaturesAtTheBirdHurtsIt) {
  PlayerX = 100;
  PlayerY = 100;
  Power = 3;
  Place(0, Obstacle, 90, 100);
  Place(1, Obstacle, 110, 100);
  UpdateCreatures();
  EXPECT_EQ(Power, 2);
  EXPECT_EQ(HurtCooldown, 12);
}

// Each round leaves one reason alone to prevent the touch: the cooldown for a living bird, death
// for one without cooldown. Either also stops an invincible bird from destroying creatures or
// earning points.
TEST_F(CreaturesTest, NothingHappensWhileTheCooldownRunsOrTheBirdIsDead) {
  PlayerX = 100;
  PlayerY = 100;
  Power = 3;
  Score = 5;
  LinkCount = 4;
  for (int32_t muteki : {0, 50}) {
    for (int dead = 0; dead < 2; ++dead) {
      Place(0, SideWalker, 100, 100, 1);
      Place(1, Appearing, 105, 110, SideWalker);
      MutekiTimer = muteki;
      HurtCooldown = dead ? 0 : 5;
      PlayerDead = static_cast<uint8_t>(dead);
      UpdateCreatures();
      EXPECT_EQ(CreatureTable.Kind[0], SideWalker) << muteki << " " << dead;
      EXPECT_EQ(CreatureTable.Kind[1], Appearing) << muteki << " " << dead;
      EXPECT_EQ(Power, 3);
      EXPECT_EQ(Score, 5);
      EXPECT_EQ(LinkCount, 4);
      // UpdateCreatures does not count the cooldown down itself, so 5 stays 5.
      EXPECT_EQ(HurtCooldown, dead ? 0 : 5);
    }
  }
}

// The points are the kind's own value, the chain's count after this creature has been added, and
// 2. Raising the count first makes a creature at 19 links pay for 20.
TEST_F(CreaturesTest, TheInvincibleBirdDestroysForPointsThatGrowWithTheChain) {
  PlayerX = 100;
  PlayerY = 100;
  struct Case {
    int32_t kind, links;
    int32_t wantPoints, wantLinks, wantPendingLinks;
  };
  const Case cases[] = {
      {Obstacle, 0, 3, 1, 1},    // 0 + 1 + 2, and a link item to come
      {Appearing, 4, 8, 5, 0},   // 1 + 5 + 2
      {Bouncer, 0, 6, 1, 0},     // 3 + 1 + 2
      {Wanderer, 19, 29, 20, 0}, // 7 + 20 + 2
      {Wanderer, 20, 29, 20, 0}, // the chain stops at 20, the points do not fall
  };
  for (const Case& c : cases) {
    for (int i = 0; i < CreatureSlots; ++i) CreatureTable.Kind[i] = 0;
    // Appearing again needs a kind in Dir. The others may step before the touch is tested, and
    // they start close enough to stay within reach.
    Place(0, c.kind, 95, 105, c.kind == Appearing ? SideWalker : -1);
    MutekiTimer = 30;
    HurtCooldown = 0;
    Power = 3;
    Score = 100;
    LinkCount = c.links;
    PendingLinks = 0;
    UpdateCreatures();
    EXPECT_EQ(CreatureTable.Kind[0], 0) << "kind " << c.kind;
    EXPECT_EQ(Score, 100 + c.wantPoints) << "kind " << c.kind;
    EXPECT_EQ(LinkCount, c.wantLinks) << "kind " << c.kind;
    EXPECT_EQ(PendingLinks, c.wantPendingLinks) << "kind " << c.kind;
    EXPECT_EQ(Power, 3) << "kind " << c.kind;
    // Destroying starts no cooldown, which is what lets the bird clear several creatures in one
    // frame.
    EXPECT_EQ(HurtCooldown, 0) << "kind " << c.kind;
  }
}

TEST_F(CreaturesTest, TheInvincibleBirdClearsEveryCreatureItTouchesInOneFrame) {
  PlayerX = 100;
  PlayerY = 100;
  MutekiTimer = 30;
  LinkCount = 0;
  Score = 0;
  Place(0, Obstacle, 90, 100);
  Place(1, SideWalker, 110, 100, -1);
  Place(2, SideWalker, 150, 100, -1);  // out of reach
  UpdateCreatures();
  EXPECT_EQ(CreatureTable.Kind[0], 0);
  EXPECT_EQ(CreatureTable.Kind[1], 0);
  EXPECT_EQ(CreatureTable.Kind[2], SideWalker);
  EXPECT_EQ(LinkCount, 2);
  // The chain grows between the two: the obstacle pays 3 with one link, the walker 5 with two, 8
  // together.
  EXPECT_EQ(Score, (0 + 1 + 2) + (1 + 2 + 2));
}

// Needs SpawnPopup and SpawnDebris from the effects module.
TEST_F(CreaturesTest, PointsAndDebrisShowWhereTheCreatureWas) {
  PlayerX = 100;
  PlayerY = 100;
  Place(0, Appearing, 104, 96, SideWalker, 0, 0);
  UpdateCreatures();  // vulnerable: one point
  EXPECT_NE(PopupTable.Life[0], 0);
  EXPECT_EQ(PopupTable.Value[0], 1);

  // The popup of the first part is dropped so that the next one lands in slot 0 again. The
  // cooldown its touch started must go as well, or the swayer would be ignored.
  for (int i = 0; i < PopupSlots; ++i) PopupTable.Life[i] = 0;
  HurtCooldown = 0;
  MutekiTimer = 30;
  LinkCount = 0;
  Place(0, Swayer, 104, 96, 1, 0, 0);  // moves to (106, 99), frame 24
  UpdateCreatures();
  EXPECT_EQ(PopupTable.Value[0], 5 + 1 + 2);
  int debris = 0;
  // The fragments are cut from the frame chosen by this update's move, not from frame 0 as placed.
  // Their sheet positions must lie within that 16 x 16 cell, x 128..143 and y 48..63.
  for (int i = 0; i < DebrisSlots; ++i) {
    if (!DebrisTable.Life[i]) continue;
    ++debris;
    // Fragments of frame 24's cell, (128, 48) in the sheet.
    EXPECT_GE(DebrisTable.SheetX[i], 128);
    EXPECT_LT(DebrisTable.SheetX[i], 144);
    EXPECT_GE(DebrisTable.SheetY[i], 48);
    EXPECT_LT(DebrisTable.SheetY[i], 64);
  }
  // Without this the loop above would also pass if no debris had been made.
  EXPECT_GT(debris, 0);
}
