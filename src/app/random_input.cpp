/*
 * Turns a seed into key, button and pen events for the virtual host, one frame per StepRandomInput
 * call. Every choice draws from the generator in the caller's state, so a seed replays the same
 * stream, and adding, dropping or reordering a draw changes everything after it. The held flags in
 * that state decide whether a step may press or release, so StartRandomInput has to come before
 * the first step.
 */
#include "app/random_input.h"

#include "hosts/virtual/virtual_host.h"
#include "platform/menu_icon.h"
#include "system/system.h"

namespace {

// splitmix64: small, fast and the same on every platform.
uint64_t Next(RandomInputState& state) {
  uint64_t z = (state.seed += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// oneIn must not be 0, as it is the divisor.
bool Chance(RandomInputState& state, uint32_t oneIn) {
  return Next(state) % oneIn == 0;
}

// Both ends are included: 1 to 4 takes the draw modulo 4 and adds 1. high must not lie below low,
// since low - 1 would divide by zero.
int32_t Between(RandomInputState& state, int32_t low, int32_t high) {
  return low + static_cast<int32_t>(Next(state) % static_cast<uint64_t>(high - low + 1));
}

// Costs exactly one draw a call, whether the key is up or down.
void Toggle(RandomInputState& state, uint8_t& down, uint32_t vk, uint32_t pressOneIn, uint32_t releaseOneIn) {
  if (!down && Chance(state, pressOneIn)) {
    down = 1;
    VirtualKey(vk, true);
  } else if (down && Chance(state, releaseOneIn)) {
    down = 0;
    VirtualKey(vk, false);
  }
}

}  // namespace

void StartRandomInput(RandomInputState& state, uint64_t seed) {
  state = RandomInputState{};
  state.seed = seed;
}

void StepRandomInput(RandomInputState& state) {
  Toggle(state, state.rightDown, VK_RIGHT, 12, 3);
  Toggle(state, state.leftDown, VK_LEFT, 12, 3);
  if (!state.buttonDown && Chance(state, 40)) {
    // Holds the key code itself, so the release names the same button that was pressed.
    state.buttonDown = static_cast<uint8_t>(VK_APP1 + Next(state) % 4);
    VirtualKey(state.buttonDown, true);
  } else if (state.buttonDown && Chance(state, 2)) {
    VirtualKey(state.buttonDown, false);
    state.buttonDown = 0;
  }

  if (!state.penDown) {
    if (Chance(state, 60)) {
      // Anywhere but the menu corner.
      state.penX = Between(state, 0, ScreenWidth - 1);
      state.penY = Between(state, 0, ScreenHeight - 1);
      if (InMenuCorner(state.penX, state.penY)) state.penY = Between(state, 0, MenuCornerY - 1);
      // Counted down before it is tested: 1 lifts the pen at the next step, 4 leaves three steps
      // that may drag it first.
      state.penFrames = Between(state, 1, 4);
      state.penDown = 1;
      VirtualPenMove(state.penX, state.penY);
      VirtualPenDown(state.penX, state.penY);
    }
  } else if (--state.penFrames <= 0) {
    state.penDown = 0;
    VirtualPenUp();
  } else if (Chance(state, 2)) {
    state.penX = Between(state, 0, ScreenWidth - 1);
    state.penY = Between(state, 0, ScreenHeight - 1);
    VirtualPenMove(state.penX, state.penY);
  }
}
