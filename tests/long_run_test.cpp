// A long run with random input on a crowded field: it must keep going, and
// everything must stay within its bounds.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>

#include "app/random_input.h"
#include "game/bird.h"
#include "game/creatures.h"
#include "game/items.h"
#include "game/main_loop.h"
#include "game/screens.h"
#include "game_invariants.h"
#include "hosts/virtual/virtual_host.h"
#include "platform/shell.h"
#include "system/system.h"
#include "test_support.h"

namespace {

// Fills the free creature and item slots up to 120 of each.
void Crowd(std::mt19937& input) {
  int creatures = 0;
  int items = 0;
  for (int i = 0; i < CreatureSlots; ++i) creatures += CreatureTable.Kind[i] != 0;
  for (int i = 0; i < ItemSlots; ++i) items += ItemTable.Kind[i] != 0;
  for (int i = 0; i < CreatureSlots && creatures < 120; ++i) {
    if (CreatureTable.Kind[i]) continue;
    const int8_t kind = static_cast<int8_t>(1 + input() % 14);
    CreatureTable.Kind[i] = kind;
    CreatureTable.X[i] = static_cast<int32_t>(input() % 225);
    CreatureTable.Y[i] = static_cast<int32_t>(16 + input() % 289);
    CreatureTable.Dir[i] = kind == Appearing ? Wanderer : 1;
    CreatureTable.Count[i] = 0;
    CreatureTable.Frame[i] = 0;
    ++creatures;
  }
  for (int i = 0; i < ItemSlots && items < 120; ++i) {
    if (ItemTable.Kind[i]) continue;
    ItemTable.Kind[i] = static_cast<int8_t>(1 + input() % 15);
    ItemTable.X[i] = static_cast<int32_t>(input() % 225);
    ItemTable.Y[i] = static_cast<int32_t>(16 + input() % 289);
    ++items;
  }
}

}  // namespace

TEST(LongRun, AHundredThousandFramesOfRandomInputOnACrowdedField) {
  StartFreshDevice();
  ShowTitleScreen();
  RandomInputState player;
  StartRandomInput(player, 20240611u);
  std::mt19937 placement(7u);

  int crowdedFrames = 0;
  int runs = 0;
  int wraps = 0;
  int runStart = 0;
  for (int frame = 0; frame < 100000; ++frame) {
    StepRandomInput(player);
    const uint8_t stateBefore = GameState;
    const int32_t xBefore = PlayerX;
    const int32_t yBefore = PlayerY;

    MainLoopFrame(WithoutFrameWait);

    if (GameState == Playing && stateBefore == Title) {
      ++runs;
      runStart = frame;
    }
    // For a long stretch of each run the bird is kept alive and the field is
    // packed again every so often with creatures of every kind and with
    // items, in random places, overlapping or not; then the bird is left to
    // its fate for a while, and if it still lives (power and speed items
    // pile up on a packed field) the run is ended so that the next begins.
    if (GameState == Playing && !PlayerDead) {
      const int age = frame - runStart;
      if (age < 12000) {
        Power = 3;
        if (age % 1000 == 0) Crowd(placement);
      } else if (age >= 15000) {
        Power = 0;
      }
      wraps += (PlayerX == -16 && xBefore > 0) || (PlayerX == 240 && xBefore < 0) ||
               (PlayerY == 0 && yBefore > 300) || (PlayerY == 320 && yBefore < 20);
    }

    int used = 0;
    for (int i = 0; i < CreatureSlots; ++i) used += CreatureTable.Kind[i] != 0;
    for (int i = 0; i < ItemSlots; ++i) used += ItemTable.Kind[i] != 0;
    crowdedFrames += used >= 200;
    long value = 0;
    const char* fault = GameStateFault(&value);
    ASSERT_EQ(fault, nullptr) << fault << " " << value << " in frame " << frame;
    ASSERT_TRUE(GameState == Title || GameState == Playing || GameState == GameOver) << int(GameState);
  }
  // The field really was crowded, and the game went round.
  EXPECT_GT(crowdedFrames, 5000);
  EXPECT_GT(runs, 3);
  EXPECT_GT(wraps, 1000);
}
