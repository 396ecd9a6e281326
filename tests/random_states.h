// Choosing what the game's generator draws next, for tests that need a
// particular random outcome.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "game/random.h"

// The first generator state from which `draws` (a function that draws from
// RandomBelow / RandomNext and says whether it got what it wanted)
// succeeds. The generator is left at that state, ready to repeat the draws.
template <class Draws>
uint32_t SetRandomStateWhere(Draws draws) {
  for (uint32_t state = 1; state < (1u << 26); ++state) {
    RandomState = state;
    if (draws()) {
      RandomState = state;
      return state;
    }
  }
  ADD_FAILURE() << "no generator state gives the wanted draws";
  return 0;
}
