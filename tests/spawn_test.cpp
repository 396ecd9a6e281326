// Placing creatures: the free-spot search, the spawn and the schedule.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "game/bird.h"
#include "game/creatures.h"
#include "game/items.h"
#include "game/new_game.h"
#include "game/random.h"
#include "game/screens.h"
#include "random_states.h"
#include "test_support.h"

namespace {

// Each test begins in a new game whose creatures are cleared and whose player is parked off the
// field, so what appears in CreatureTable comes from the test's own calls.
class SpawnTest : public DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    ShowTitleScreen();
    NewGame();
    EmptyCreatures();
    PlayerX = 1000;  // out of the way unless a test places it
    PlayerY = 1000;
  }

  // Kind 0 marks a free slot. Only Kind is cleared, so the other arrays keep their old values and
  // mean nothing until the slot is filled again.
  static void EmptyCreatures() {
    for (int i = 0; i < CreatureSlots; ++i) CreatureTable.Kind[i] = 0;
  }

  static int Used() {
    int n = 0;
    for (int i = 0; i < CreatureSlots; ++i) n += CreatureTable.Kind[i] != 0;
    return n;
  }

  // Creatures on a 31-pixel grid: every candidate position lies within 16
  // pixels of one of them. Returns how many were placed.
  static int CoverTheField() {
    // Neighbours are at most 31 apart, so a position between two of them is at most 15 from the
    // nearer one. The last column and row are closer together to reach just past 223 and 303, the
    // highest coordinates a candidate can have. Slots fill row by row, eight to a row.
    const int32_t xs[] = {15, 46, 77, 108, 139, 170, 201, 224};
    const int32_t ys[] = {31, 62, 93, 124, 155, 186, 217, 248, 279, 304};
    int slot = 0;
    for (int32_t y : ys) {
      for (int32_t x : xs) {
        CreatureTable.Kind[slot] = Obstacle;
        CreatureTable.X[slot] = x;
        CreatureTable.Y[slot] = y;
        ++slot;
      }
    }
    return slot;
  }
};

// Both axes must be less than 16 apart, so a distance of 15 counts as near and exactly 16 on
// either axis is clear.
bool Near(int32_t ax, int32_t ay, int32_t bx, int32_t by) {
  return ax - bx > -16 && ax - bx < 16 && ay - by > -16 && ay - by < 16;
}

}  // namespace

TEST_F(SpawnTest, NewCreaturesKeepClearOfEverythingAndOfTheMenuIcon) {
  // Items strewn anywhere, and a dead bird, which still counts.
  RandomState = 99;
  for (int i = 0; i < 40; ++i) {
    ItemTable.Kind[i] = static_cast<int8_t>(1 + i % 15);
    ItemTable.X[i] = RandomBelow(230);
    ItemTable.Y[i] = RandomBelow(300) + 16;
  }
  PlayerX = 112;
  PlayerY = 152;
  PlayerDead = 1;
  // A request that finds no spot leaves its slot empty, which is why the checks below skip slots
  // of kind 0.
  for (int i = 0; i < CreatureSlots; ++i) SpawnCreature(Obstacle, 0);
  const int placed = Used();
  EXPECT_GT(placed, 100);  // the field has room for most of them

  for (int i = 0; i < CreatureSlots; ++i) {
    if (!CreatureTable.Kind[i]) continue;
    const int32_t x = CreatureTable.X[i];
    const int32_t y = CreatureTable.Y[i];
    EXPECT_EQ(CreatureTable.Kind[i], Obstacle);
    EXPECT_EQ(CreatureTable.Dir[i], 0);
    EXPECT_EQ(CreatureTable.Count[i], 0);
    EXPECT_EQ(CreatureTable.Frame[i], 0);
    EXPECT_GE(x, 0);
    EXPECT_LE(x, 223);
    EXPECT_GE(y, 16);
    EXPECT_LE(y, 303);
    EXPECT_FALSE(x > 208 && y > 288) << x << "," << y;
    EXPECT_FALSE(Near(x, y, PlayerX, PlayerY)) << x << "," << y;
    for (int j = 0; j < 40; ++j) EXPECT_FALSE(Near(x, y, ItemTable.X[j], ItemTable.Y[j])) << i << " item " << j;
    // Starting at i + 1 tests each pair once and never a creature against itself, which would
    // always be near.
    for (int j = i + 1; j < CreatureSlots; ++j) {
      if (!CreatureTable.Kind[j]) continue;
      EXPECT_FALSE(Near(x, y, CreatureTable.X[j], CreatureTable.Y[j])) << i << " " << j;
    }
  }
}

TEST_F(SpawnTest, TheSearchGivesUpOnAFieldWithNoRoomAndNothingIsPlaced) {
  const int placed = CoverTheField();
  // Marker values: a search that fails must leave SpotX and SpotY as they were.
  SpotX = 7;
  SpotY = 8;
  const uint32_t start = RandomState;
  EXPECT_FALSE(FindFreeSpot());
  EXPECT_EQ(SpotX, 7);
  EXPECT_EQ(SpotY, 8);
  // Two draws a candidate, FreeSpotAttempts candidates.
  RandomState = start;
  for (int i = 0; i < 2 * FreeSpotAttempts; ++i) RandomNext();
  const uint32_t afterSearch = RandomState;
  // The search runs again from the same state, so an equal end state shows that it used up exactly
  // the draws counted above.
  RandomState = start;
  FindFreeSpot();
  EXPECT_EQ(RandomState, afterSearch);

  SpawnCreature(Appearing, SideRunner);
  SpawnCreature(Obstacle, 0);
  EXPECT_EQ(Used(), placed);
  // The first slot after the grid is where a spawn would have gone; it must not be left half
  // filled.
  EXPECT_EQ(CreatureTable.Kind[placed], 0);

  // One gap in the grid is found.
  CreatureTable.Kind[27] = 0;  // (108, 124)
  ASSERT_TRUE(FindFreeSpot());
  EXPECT_TRUE(Near(SpotX, SpotY, 108, 124)) << SpotX << "," << SpotY;
}

TEST_F(SpawnTest, ASpotUnderTheMenuIconMovesLeft) {
  struct Case {
    int32_t x, y;  // the candidate drawn
    int32_t wantX;
  };
  // Only a candidate with x above 208 and y above 288 moves, by 20 to the left: 223 becomes 203.
  // With x at 208 or y at 288 it stays.
  const Case cases[] = {{223, 303, 203}, {209, 289, 189}, {208, 300, 208}, {220, 288, 220}};
  for (const Case& c : cases) {
    // The draws must come in the search's own order, x and then y, or the state found would yield
    // a different candidate.
    SetRandomStateWhere([&] { return RandomBelow(224) == c.x && RandomBelow(288) + 16 == c.y; });
    ASSERT_TRUE(FindFreeSpot());
    EXPECT_EQ(SpotX, c.wantX) << c.x << "," << c.y;
    EXPECT_EQ(SpotY, c.y) << c.x << "," << c.y;
  }
}

TEST_F(SpawnTest, ARandomPendingKindIsNeverTheAppearingKind) {
  struct Case {
    int32_t draw;  // RandomBelow(14)
    int32_t wantKind;
  };
  // The kind is the draw plus one, so 13 gives 14. A draw of 1 would give 2, the appearing kind
  // itself, and becomes 1 instead.
  const Case cases[] = {{0, 1}, {1, 1}, {2, 3}, {13, 14}};
  for (const Case& c : cases) {
    EmptyCreatures();
    SetRandomStateWhere([&] { return RandomBelow(14) == c.draw; });
    SpawnCreature(Appearing, 15);
    EXPECT_EQ(CreatureTable.Kind[0], Appearing);
    // While a creature is Appearing, Dir holds the kind it will turn into.
    EXPECT_EQ(CreatureTable.Dir[0], c.wantKind) << c.draw;
  }
}

TEST_F(SpawnTest, TheWaveComesAt170AndAtOddLevelsAlsoAt120) {
  // A generator state whose next draws hold off the random arrivals, so that
  // only the wave spawns.
  const uint32_t quiet = SetRandomStateWhere([] {
    for (int i = 0; i < 16; ++i) {
      if (RandomBelow(80) == 0) return false;
    }
    return true;
  });
  for (int32_t level : {7, 6}) {
    Level = level;
    WaveTimer = 100;
    int spawnedAt[2] = {-1, -1};
    int spawns = 0;
    for (int frame = 0; frame < 100; ++frame) {
      // Emptying the table each frame makes Used() count this frame's spawns alone, and they sit
      // in the lowest slots.
      EmptyCreatures();
      // Rewinding every frame repeats the same quiet draws; otherwise later frames would run past
      // the sixteen that were checked.
      RandomState = quiet;
      // Timer and kind are read before the call because the schedule advances the timer and, with
      // the wave, raises Level. At level 7 both spawns are of kind 7 / 2 = 3.
      const int32_t timer = WaveTimer;
      const int32_t waveKind = Level / 2;
      RunCreatureSchedule();
      for (int i = 0; i < Used(); ++i) {
        EXPECT_EQ(CreatureTable.Kind[i], Appearing);
        EXPECT_EQ(CreatureTable.Dir[i], waveKind);
        if (spawns < 2) spawnedAt[spawns] = timer;
        ++spawns;
      }
    }
    if (level == 7) {
      EXPECT_EQ(spawns, 2);
      EXPECT_EQ(spawnedAt[0], 120);
      EXPECT_EQ(spawnedAt[1], 169);  // the timer reaches 170 in that frame
    } else {
      EXPECT_EQ(spawns, 1);
      EXPECT_EQ(spawnedAt[0], 169);
    }
    EXPECT_EQ(Level, level + 1);
    // Seventy frames take the timer from 100 to 170, where it starts again at 0; the remaining
    // thirty bring it to 30.
    EXPECT_EQ(WaveTimer, 30);
  }
}

TEST_F(SpawnTest, TheRandomArrivals) {
  struct Case {
    const char* what;
    int32_t level;
    std::function<bool()> draws;
    int32_t wantKind;
  };
  const Case cases[] = {
      {"a kind up to Level / 2", 10, [] { return RandomBelow(80) == 0 && RandomBelow(5) == 4; }, 5},
      {"2 becomes an obstacle", 10, [] { return RandomBelow(80) == 0 && RandomBelow(5) == 1; }, 1},
      {"the sparkling obstacle", 10,
       [] {
         // The first roll, for an ordinary arrival, has to miss and the second has to hit, so no
         // kind is drawn in between.
         const bool first = RandomBelow(80) != 0;
         return first && RandomBelow(80) == 0;
       },
       1},
  };
  for (const Case& c : cases) {
    EmptyCreatures();
    Level = c.level;
    // A timer at 0 is far from 120 and 170, so the wave cannot add a spawn of its own.
    WaveTimer = 0;
    SetRandomStateWhere(c.draws);
    RunCreatureSchedule();
    EXPECT_EQ(CreatureTable.Kind[0], Appearing) << c.what;
    EXPECT_EQ(CreatureTable.Dir[0], c.wantKind) << c.what;
  }
}

TEST_F(SpawnTest, AFullTableTakesNoSpawnAndTheScheduleRunsOn) {
  for (int i = 0; i < CreatureSlots; ++i) {
    CreatureTable.Kind[i] = Obstacle;
    CreatureTable.X[i] = 5;
    CreatureTable.Y[i] = 20;
  }
  CreatureTableArrays before;
  // A byte copy of the whole table lets one comparison catch a change to any field of any slot.
  std::memcpy(&before, &CreatureTable, sizeof before);
  Level = 7;
  WaveTimer = 100;
  RandomState = 4242;
  for (int frame = 0; frame < 500; ++frame) RunCreatureSchedule();
  EXPECT_EQ(std::memcmp(&before, &CreatureTable, sizeof before), 0);
  // Waves in frames 70, 240 and 410; 90 frames since the last.
  EXPECT_EQ(Level, 10);
  EXPECT_EQ(WaveTimer, 90);

  // Nothing is drawn for a spawn that has no slot.
  const uint32_t state = RandomState;
  // The slot is looked for before any kind or position is drawn, so a full table leaves the random
  // sequence untouched.
  SpawnCreature(Appearing, 99);
  EXPECT_EQ(RandomState, state);
}
