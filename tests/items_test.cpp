// Items: spawning, the pass that moves and picks them up, and what each kind
// does.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "game/bird.h"
#include "game/creatures.h"
#include "game/effects.h"
#include "game/items.h"
#include "game/main_loop.h"
#include "game/overlays.h"
#include "game/random.h"
#include "picture_checks.h"
#include "test_support.h"

namespace {

// Tests place items straight into table slots and run UpdateItems or SpawnItems by hand, so each
// slot's outcome is known. SetUp gives a bird at (112, 152) facing right with Power 3 and no
// cooldown; a test that calls StartFreshDevice midway sets again the values it depends on.
class ItemsTest : public DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    GameState = Playing;
    PlayerX = 112;
    PlayerY = 152;
    PlayerDir = DirRight;
    Power = 3;
    HurtCooldown = 0;
  }

  // Writes a slot directly, without SpawnItems, and overwrites whatever the slot held. The slot is
  // not range-checked, so it must lie in 0 to ItemSlots - 1.
  static void Put(int slot, int8_t kind, int32_t x, int32_t y) {
    ItemTable.Kind[slot] = kind;
    ItemTable.X[slot] = x;
    ItemTable.Y[slot] = y;
  }

  static int Count(int8_t kind) {
    int n = 0;
    for (int i = 0; i < ItemSlots; ++i) n += ItemTable.Kind[i] == kind ? 1 : 0;
    return n;
  }

  static int CountPopups() {
    int n = 0;
    for (int i = 0; i < PopupSlots; ++i) n += PopupTable.Life[i] ? 1 : 0;
    return n;
  }

  // Fills every item slot with points items far from the bird.
  static void FillItemTable() {
    // (0, 300) is 112 across and 148 down from the fixture's bird, so none is picked up, and
    // points items do not move by themselves. The table therefore stays full.
    for (int i = 0; i < ItemSlots; ++i) Put(i, FivePoints, 0, 300);
  }
};

}  // namespace

TEST_F(ItemsTest, EachKindDoesWhatItsRowSays) {
  struct Case {
    int8_t kind;
    // Expected state after one UpdateItems from a fresh device with Power 3; the power column is
    // the resulting total, not the gain.
    int32_t score, muteki, power, speed, shake, rush;
    int32_t popup;  // value of the one popup at the item, 0 for none
    const char* message;
  };
  const Case cases[] = {
      {Link, 1, 17, 3, 0, 0, 0, 1, ""},
      {FivePoints, 5, 0, 3, 0, 0, 0, 5, ""},
      {Gather, 0, 0, 3, 0, 0, 0, 0, "Gather"},
      {TwoPoints, 2, 0, 3, 0, 0, 0, 2, ""},
      {Quake, 1, 0, 3, 0, 40, 0, 1, ""},
      {Muteki, 0, 85, 3, 0, 0, 0, 0, "Muteki"},
      {Flyer, 3, 8, 3, 0, 0, 0, 3, ""},
      {PowerUp, 0, 0, 4, 0, 0, 0, 0, "++PW"},
      {SpeedUp, 0, 0, 3, 1, 0, 0, 0, "Speed up"},
      {Rush, 10, 0, 3, 0, 0, 100, 10, ""},
  };
  for (const Case& c : cases) {
    // The expectations are absolute values, so score, timers and popups of the previous kind must
    // not carry over.
    StartFreshDevice();
    PlayerX = 112;
    PlayerY = 152;
    Power = 3;
    // 8 right of and 12 above the bird, which touches. Popups appear 4 right of and 4 below the
    // item, hence (124, 144); a Flyer first moves from 120 to 123, hence 127.
    Put(0, c.kind, 120, 140);
    UpdateItems();
    const std::string kind = std::to_string(c.kind);
    EXPECT_EQ(ItemTable.Kind[0], NoItem) << kind;
    EXPECT_EQ(Score, c.score) << kind;
    EXPECT_EQ(MutekiTimer, c.muteki) << kind;
    EXPECT_EQ(Power, c.power) << kind;
    EXPECT_EQ(SpeedBonus, c.speed) << kind;
    EXPECT_EQ(ShakeTimer, c.shake) << kind;
    EXPECT_EQ(RushTimer, c.rush) << kind;
    EXPECT_EQ(CountPopups(), c.popup ? 1 : 0) << kind;
    if (c.popup) {
      EXPECT_EQ(PopupTable.Value[0], c.popup) << kind;
      // A flyer has moved on 3 before it is caught.
      EXPECT_EQ(PopupTable.X[0], c.kind == Flyer ? 127 : 124) << kind;
      EXPECT_EQ(PopupTable.Y[0], 144) << kind;
    }
    EXPECT_EQ(MessageTimer, c.message[0] ? 8 : 0) << kind;
    EXPECT_STREQ(MessageText, c.message) << kind;
    EXPECT_EQ(GatherActive, c.kind == Gather ? 1 : 0) << kind;
  }
}

// An item touches when it is less than 16 pixels from the bird on both axes. The first item is 15
// off on each axis and counts; the other two are 16 off on one axis and do not. The final score of
// 2 confirms a single pick-up with both timers running.
TEST_F(ItemsTest, OnlyTouchingItemsArePickedUpAndTimersDoNotPreventIt) {
  HurtCooldown = 9;
  MutekiTimer = 30;
  Put(0, TwoPoints, 112 + 15, 152 - 15);  // the farthest that touches
  Put(1, TwoPoints, 112 + 16, 152);       // one pixel too far
  Put(2, TwoPoints, 112, 152 - 16);
  UpdateItems();
  EXPECT_EQ(ItemTable.Kind[0], NoItem);
  EXPECT_EQ(ItemTable.Kind[1], TwoPoints);
  EXPECT_EQ(ItemTable.Kind[2], TwoPoints);
  EXPECT_EQ(Score, 2);
}

TEST_F(ItemsTest, ATurnerTurnsTheBirdAndIsWorthNineDuringARush) {
  struct Case {
    int32_t rush, dir, dir2, points;
  };
  const Case cases[] = {{0, DirRight, DirDown, 1}, {0, DirLeft, DirUp, 1}, {50, DirRight, DirDown, 9}};
  for (const Case& c : cases) {
    StartFreshDevice();
    PlayerX = 112;
    PlayerY = 152;
    PlayerDir = c.dir;
    RushTimer = c.rush;
    // A rush also makes the Turner fall 8 in the pass, to y = 160, which is still within 16 of the
    // bird, so the pick-up does not depend on whether the fall comes first.
    Put(0, Turner, 112, 152);
    UpdateItems();
    EXPECT_EQ(PlayerDir, c.dir2);
    EXPECT_EQ(Score, c.points);
    EXPECT_EQ(PopupTable.Value[0], c.points);  // 90 during a rush
  }
}

TEST_F(ItemsTest, APickedUpTurnerPlacesTwoMoreAwayFromTheBird) {
  Put(0, Turner, 112, 152);
  UpdateItems();
  EXPECT_EQ(Count(Turner), 2);
  for (int i = 0; i < ItemSlots; ++i) {
    if (ItemTable.Kind[i] != Turner) continue;
    const int32_t dx = ItemTable.X[i] - PlayerX;
    const int32_t dy = ItemTable.Y[i] - PlayerY;
    // The opposite of the touch test: 16 or more apart on at least one axis, so a new Turner
    // cannot be picked up where it appears.
    EXPECT_TRUE(dx <= -16 || dx >= 16 || dy <= -16 || dy >= 16) << i;
  }
  // With one slot free only one of the two finds room.
  StartFreshDevice();
  PlayerX = 112;
  PlayerY = 152;
  FillItemTable();
  Put(0, Turner, 112, 152);
  // Slot 77 is the only room. The picked-up Turner's own slot must still count as taken while the
  // two are placed; were it freed first, the second would land there and the count would be 2.
  Put(77, NoItem, 0, 0);
  UpdateItems();
  EXPECT_EQ(Count(Turner), 1);
  EXPECT_EQ(ItemTable.Kind[0], NoItem);
}

TEST_F(ItemsTest, TurnersFallDuringARushAndLeaveBelowTheScreen) {
  RushTimer = 10;
  // Falls 8 a pass: 312, 320, then 328, which is past the limit and frees the slot. At x = 40 it
  // is too far from the bird to be caught on the way.
  Put(3, Turner, 40, 304);
  Put(4, FivePoints, 80, 304);  // only Turners fall
  UpdateItems();
  EXPECT_EQ(ItemTable.Y[3], 312);
  UpdateItems();
  EXPECT_EQ(ItemTable.Y[3], 320);  // 320 is not yet above 320
  EXPECT_EQ(ItemTable.Kind[3], Turner);
  UpdateItems();
  EXPECT_EQ(ItemTable.Kind[3], NoItem);
  EXPECT_EQ(ItemTable.Y[4], 304);

  RushTimer = 0;
  Put(3, Turner, 40, 100);
  UpdateItems();
  EXPECT_EQ(ItemTable.Y[3], 100);
}

TEST_F(ItemsTest, TheHazardHurtsIsUsedUpOrPaysOut) {
  struct Case {
    // The first three are the state before the pass, the fields ending in 2 the state after it.
    // Where the hazard hurts, it starts a cooldown of 12.
    int32_t power, muteki, hurt;
    int32_t power2, hurt2, score2, popups;
  };
  const Case cases[] = {
      {3, 0, 0, 1, 12, 0, 0},    // costs 2 power
      {1, 0, 0, 0, 12, 0, 0},    // never below 0
      {3, 0, 5, 3, 5, 0, 0},     // used up while cooling down
      {3, 20, 0, 3, 0, 15, 5},   // invincible: 15 and five popups
      {3, 20, 5, 3, 5, 15, 5},   // whatever the cooldown
  };
  for (const Case& c : cases) {
    StartFreshDevice();
    PlayerX = 112;
    PlayerY = 152;
    Power = c.power;
    MutekiTimer = c.muteki;
    HurtCooldown = c.hurt;
    Put(0, Hazard, 110, 150);
    UpdateItems();
    EXPECT_EQ(ItemTable.Kind[0], NoItem);
    EXPECT_EQ(Power, c.power2) << c.power << " " << c.muteki << " " << c.hurt;
    EXPECT_EQ(HurtCooldown, c.hurt2) << c.power << " " << c.muteki << " " << c.hurt;
    EXPECT_EQ(Score, c.score2) << c.power << " " << c.muteki << " " << c.hurt;
    EXPECT_EQ(CountPopups(), c.popups) << c.power << " " << c.muteki << " " << c.hurt;
    // Five popups of 3 make up the 15 points. With no popups expected, the loop checks nothing.
    for (int i = 0; i < c.popups; ++i) {
      EXPECT_EQ(PopupTable.Value[i], 3);
      // Up to 25 pixels either way from the item, then the popup's offset.
      EXPECT_GE(PopupTable.X[i], 110 - 25 + 4);
      EXPECT_LE(PopupTable.X[i], 110 + 25 + 4);
      EXPECT_GE(PopupTable.Y[i], 150 - 25 + 4);
      EXPECT_LE(PopupTable.Y[i], 150 + 25 + 4);
    }
  }

  // The popups' offsets: y drawn before x, five times.
  StartFreshDevice();
  PlayerX = 112;
  PlayerY = 152;
  MutekiTimer = 20;
  RandomState = 777;
  uint32_t state = RandomState;
  // A separate copy of the game's random step, started from the same seed, to predict its draws.
  // It takes 15 bits from the state modulo n, so next(51) - 25 runs from -25 to 25. The prediction
  // holds only while UpdateItems draws nothing else before the popups.
  auto next = [&state](int32_t n) {
    state = state * 214013u + 2531011u;
    return static_cast<int32_t>((state >> 16) & 0x7FFF) % n;
  };
  Put(0, Hazard, 110, 150);
  UpdateItems();
  for (int i = 0; i < 5; ++i) {
    const int32_t dy = next(51) - 25;
    const int32_t dx = next(51) - 25;
    EXPECT_EQ(PopupTable.X[i], 110 + dx + 4) << i;
    EXPECT_EQ(PopupTable.Y[i], 150 + dy + 4) << i;
  }
}

TEST_F(ItemsTest, AHazardTakingTheLastPowerEndsTheRunInThatFrame) {
  // A hazard in the bird's path; the bird moves 4 to the right first.
  for (int i = 0; i < CreatureSlots; ++i) CreatureTable.Kind[i] = NoCreature;
  // Creatures and queued links are cleared so that the hazard is what costs the bird its last
  // power.
  PendingLinks = 0;
  Power = 1;
  Put(0, Hazard, PlayerX + 4, PlayerY);
  PlayFrame();
  EXPECT_EQ(Power, 0);
  EXPECT_EQ(PlayerDead, 1);
  EXPECT_EQ(GameState, GameOver);
}

TEST_F(ItemsTest, AWarpMovesTheBirdBeforeLaterSlotsAreTested) {
  RandomState = 4242;
  uint32_t state = RandomState;
  auto next = [&state](int32_t n) {
    state = state * 214013u + 2531011u;
    return static_cast<int32_t>((state >> 16) & 0x7FFF) % n;
  };
  // The warp's two draws in order: x from 0 to 223, then y from 16 to 303. Swapping them would
  // predict another place.
  const int32_t x = next(224);
  const int32_t y = next(288) + 16;
  // The seed must send the bird at least 32 pixels away on one axis. Otherwise an item at the old
  // place could also touch the bird at the new one, and the slots would prove nothing about order.
  // Check this again if the seed changes.
  ASSERT_TRUE(x - 112 >= 32 || 112 - x >= 32 || y - 152 >= 32 || 152 - y >= 32);

  Put(0, TwoPoints, x, y);      // before the warp: not touched
  Put(1, Warp, 112, 152);
  Put(2, FivePoints, 112, 152);  // where the bird was: missed
  Put(3, TwoPoints, x, y);      // where it is now: picked up
  // The pass goes through the slots in order and tests each against the bird's position at that
  // moment, so the warp in slot 1 affects slots 2 and 3 but not slot 0.
  UpdateItems();
  EXPECT_EQ(PlayerX, x);
  EXPECT_EQ(PlayerY, y);
  EXPECT_EQ(MutekiTimer, 12);
  EXPECT_EQ(ItemTable.Kind[0], TwoPoints);
  EXPECT_EQ(ItemTable.Kind[2], FivePoints);
  EXPECT_EQ(ItemTable.Kind[3], NoItem);
  EXPECT_EQ(Score, 7 + 2);
  EXPECT_EQ(PopupTable.Value[0], 7);
  EXPECT_EQ(PopupTable.X[0], 116);  // at the warp item, not at the bird
}

TEST_F(ItemsTest, TheSweeperClearsEveryObstacleForAPointEach) {
  const int8_t kinds[] = {Obstacle, SideWalker, Obstacle, Appearing, Obstacle};
  for (int i = 0; i < 5; ++i) {
    // Slots 0, 10, 20, 30 and 40 get x = 20, 50, 80, 110 and 140. The obstacles are at 20, 80 and
    // 140, so with the popup offset of 4 the popups are due at 24, 84 and 144.
    CreatureTable.Kind[i * 10] = kinds[i];
    CreatureTable.X[i * 10] = 20 + 30 * i;
    CreatureTable.Y[i * 10] = 250;
  }
  Put(0, Sweeper, 112, 152);
  UpdateItems();
  EXPECT_EQ(CreatureTable.Kind[0], NoCreature);
  EXPECT_EQ(CreatureTable.Kind[10], SideWalker);
  EXPECT_EQ(CreatureTable.Kind[20], NoCreature);
  EXPECT_EQ(CreatureTable.Kind[30], Appearing);
  EXPECT_EQ(CreatureTable.Kind[40], NoCreature);
  EXPECT_EQ(Score, 3);
  ASSERT_EQ(CountPopups(), 3);
  EXPECT_EQ(PopupTable.X[0], 24);  // in slot order
  EXPECT_EQ(PopupTable.X[1], 84);
  EXPECT_EQ(PopupTable.X[2], 144);
  int fragments = 0;
  for (int i = 0; i < DebrisSlots; ++i) {
    if (!DebrisTable.Life[i]) continue;
    ++fragments;
    EXPECT_LT(DebrisTable.SheetX[i], 8);  // cut from the obstacle's cell (0, 32)
    EXPECT_GE(DebrisTable.SheetY[i], 32);
    EXPECT_LT(DebrisTable.SheetY[i], 40);
  }
  // Eight fragments for each of the three obstacles.
  EXPECT_EQ(fragments, 24);
}

TEST_F(ItemsTest, FlyersEnterAtTheLeftMoveThreeAndLeaveAtTheRight) {
  PendingFlyers = 2;
  int slot = -1;
  // A pending flyer may not enter on the first call, so up to 200 are allowed. UpdateItems is not
  // run here, which leaves the new flyer at its entry x of -16.
  for (int frame = 0; frame < 200 && slot < 0; ++frame) {
    SpawnItems();
    for (int i = 0; i < ItemSlots; ++i) {
      if (ItemTable.Kind[i] == Flyer) slot = i;
    }
  }
  ASSERT_GE(slot, 0);
  EXPECT_EQ(PendingFlyers, 1);
  EXPECT_EQ(ItemTable.X[slot], -16);
  EXPECT_GE(ItemTable.Y[slot], 16);
  EXPECT_LE(ItemTable.Y[slot], 303);

  StartFreshDevice();
  PlayerX = 112;
  // Keeps the bird far above the flyer's path at y = 200, so that leaving the screen is the only
  // way the flyer can vanish.
  PlayerY = 20;
  Put(5, Flyer, -16, 200);
  UpdateItems();
  EXPECT_EQ(ItemTable.X[5], -13);
  // On to the right edge: it stays while any column can still show, and its
  // slot is free once it is wholly past the edge.
  ItemTable.X[5] = 236;
  UpdateItems();
  EXPECT_EQ(ItemTable.X[5], 239);
  EXPECT_EQ(ItemTable.Kind[5], Flyer);
  UpdateItems();
  EXPECT_EQ(ItemTable.Kind[5], NoItem);
}

TEST_F(ItemsTest, FlyersWaitForAFreeSlot) {
  FillItemTable();
  PendingFlyers = 3;
  // With no free slot a flyer stays pending, unlike a pending link, which is used up even when it
  // cannot be placed.
  for (int frame = 0; frame < 100; ++frame) SpawnItems();
  EXPECT_EQ(PendingFlyers, 3);
  ItemTable.Kind[60] = NoItem;
  for (int frame = 0; frame < 100 && ItemTable.Kind[60] == NoItem; ++frame) SpawnItems();
  EXPECT_EQ(ItemTable.Kind[60], Flyer);
  EXPECT_EQ(PendingFlyers, 2);
}

TEST_F(ItemsTest, FlyerCallsAddToOneStreamHeldAt127) {
  struct Case {
    int8_t before, after;
  };
  // Each call adds 30. 97 gives exactly 127, the most an int8_t holds; 98 would give 128 and is
  // held at 127.
  const Case cases[] = {{0, 30}, {30, 60}, {97, 127}, {98, 127}, {127, 127}};
  for (const Case& c : cases) {
    StartFreshDevice();
    PlayerX = 112;
    PlayerY = 152;
    PendingFlyers = c.before;
    Put(0, FlyerCall, 112, 152);
    UpdateItems();
    EXPECT_EQ(PendingFlyers, c.after) << int(c.before);
  }
}

TEST_F(ItemsTest, AfterTheDeathItemsStillSpawnAndMoveButNoneIsPickedUp) {
  for (int i = 0; i < CreatureSlots; ++i) CreatureTable.Kind[i] = NoCreature;
  PlayerDead = 1;
  GameState = GameOver;
  PendingLinks = 0;
  Put(0, Flyer, 100, 152);  // flies through the dead bird
  Put(1, FivePoints, 112, 152);
  PendingFlyers = 20;
  // Ten frames at 3 pixels take the flyer from 100 to 130, right across the bird at 112. Flyers
  // that enter meanwhile get no further than x = 14, so none has left before the count.
  for (int frame = 0; frame < 10; ++frame) PlayFrame();
  EXPECT_EQ(ItemTable.Kind[0], Flyer);
  EXPECT_EQ(ItemTable.X[0], 130);
  EXPECT_EQ(ItemTable.Kind[1], FivePoints);
  EXPECT_EQ(Score, 0);
  EXPECT_LT(PendingFlyers, 20);
  EXPECT_GE(Count(Flyer), 2);
}

TEST_F(ItemsTest, TheNextWaveIsQueuedEightFramesAfterTheLastLinkWithTheNextPicture) {
  PendingLinks = 0;
  LinkPicture = 15;
  GatherActive = 1;
  Put(9, Link, 112, 152);
  // The frame of the pick-up still saw a link.
  UpdateItems();
  // CheckLinkWave judges by what the UpdateItems pass before it saw, so the two run in this order
  // each frame. The link counted as seen although that same pass removed it.
  CheckLinkWave();
  EXPECT_EQ(LinkSeen, 1);
  EXPECT_EQ(NoLinkFrames, 0);
  for (int frame = 1; frame <= 7; ++frame) {
    UpdateItems();
    CheckLinkWave();
    EXPECT_EQ(PendingLinks, 0) << frame;
  }
  // The eighth pass without a link queues eight new ones, moves on to the next picture and ends
  // the gathering.
  UpdateItems();
  CheckLinkWave();
  EXPECT_EQ(NoLinkFrames, 8);
  EXPECT_EQ(PendingLinks, 8);
  EXPECT_EQ(LinkPicture, 0);  // after 15 comes 0
  EXPECT_EQ(GatherActive, 0);
  // Not again in the frames after.
  PendingLinks = 0;
  UpdateItems();
  CheckLinkWave();
  EXPECT_EQ(PendingLinks, 0);
  EXPECT_EQ(LinkPicture, 0);
}

TEST_F(ItemsTest, ALinkOnTheFieldHoldsBackTheNextWave) {
  PendingLinks = 0;
  Put(40, Link, 10, 300);  // a random link far from the bird
  // Thirty frames is well past the eight after which a wave would come if no link were seen.
  for (int frame = 0; frame < 30; ++frame) {
    UpdateItems();
    CheckLinkWave();
  }
  EXPECT_EQ(NoLinkFrames, 0);
  EXPECT_EQ(PendingLinks, 0);
}

TEST_F(ItemsTest, PendingLinksArePlacedOnePerFrame) {
  PendingLinks = 8;
  NoLinkFrames = 5;
  SpawnItems();
  EXPECT_EQ(PendingLinks, 7);
  EXPECT_EQ(Count(Link), 1);
  EXPECT_EQ(NoLinkFrames, 0);
  SpawnItems();
  EXPECT_EQ(PendingLinks, 6);
  EXPECT_GE(Count(Link), 2);
}

TEST_F(ItemsTest, APendingLinkIsLostWhenTheTableIsFull) {
  FillItemTable();
  PendingLinks = 3;
  NoLinkFrames = 5;
  SpawnItems();
  // The count drops from 3 to 2 although nothing was placed, and NoLinkFrames keeps its 5 because
  // only a link that finds a slot resets it.
  EXPECT_EQ(PendingLinks, 2);
  EXPECT_EQ(Count(Link), 0);
  EXPECT_EQ(NoLinkFrames, 5);
}

TEST_F(ItemsTest, GatheringLinksDriftToTheCentreColumn) {
  // While this is set, links move one pixel a pass towards x = 112 from either side and stop
  // there; y and other kinds are untouched. All four items are at least 52 above the bird, so none
  // is picked up.
  GatherActive = 1;
  Put(0, Link, 100, 40);
  Put(1, Link, 130, 60);
  Put(2, Link, 112, 80);
  Put(3, FivePoints, 100, 100);
  UpdateItems();
  EXPECT_EQ(ItemTable.X[0], 101);
  EXPECT_EQ(ItemTable.X[1], 129);
  EXPECT_EQ(ItemTable.X[2], 112);
  EXPECT_EQ(ItemTable.X[3], 100);
  EXPECT_EQ(ItemTable.Y[0], 40);
  EXPECT_EQ(ItemTable.Y[1], 60);
  GatherActive = 0;
  UpdateItems();
  EXPECT_EQ(ItemTable.X[0], 101);
}

TEST_F(ItemsTest, ItemsAreDrawnFromTheirRowAndLinksFromTheWavesPicture) {
  // Checked first, so that the comparisons below cannot succeed by matching empty cells of the
  // sheet.
  ASSERT_TRUE(SheetHasPicture(2 * 16, 16, 16, 16)) << "the sheet has no item pictures";
  ASSERT_TRUE(SheetHasPicture(3 * 16, 176, 16, 16)) << "the sheet has no link pictures";
  // Picture 3 selects the link cell at x = 48 in the sheet row at y = 176. UpdateItems draws as
  // well as moves, so one pass is enough to see it.
  LinkPicture = 3;
  Put(0, FivePoints, 20, 40);
  Put(1, Link, 60, 40);
  UpdateItems();
  EXPECT_TRUE(ShowsSheetCell(20, 40, 2 * 16, 16, 16, 16));
  EXPECT_TRUE(ShowsSheetCell(60, 40, 3 * 16, 176, 16, 16));
}
