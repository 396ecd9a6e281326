#include <gtest/gtest.h>

#include "game/random.h"

// The generator is pinned: a run must draw the same numbers on every
// platform and build, or recorded sessions would not replay.
TEST(Random, FirstValuesFromTheInitialState) {
  RandomState = 1;
  const int32_t expected[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358, 26962, 24464};
  for (int32_t value : expected) EXPECT_EQ(RandomNext(), value);
}

TEST(Random, BelowTakesTheRemainderOfTheNextValue) {
  RandomState = 1;
  EXPECT_EQ(RandomBelow(235), 41);
  EXPECT_EQ(RandomBelow(315), 18467 % 315);
  EXPECT_EQ(RandomBelow(1), 0);
}

TEST(Random, StaysWithinFifteenBitsOverAFullRun) {
  RandomState = 1;
  for (int i = 0; i < 100000; ++i) {
    const int32_t value = RandomNext();
    ASSERT_GE(value, 0);
    ASSERT_LE(value, 0x7FFF);
  }
}
