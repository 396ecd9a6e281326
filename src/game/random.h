// The game's one pseudo-random generator: the 15-bit linear congruential
// generator of the handheld's C runtime, kept here so that a run draws the
// same numbers on every platform. It is never seeded.
#pragma once

#include <cstdint>

extern uint32_t RandomState;  // 1 at process start

// Next raw value, 0..32767.
int32_t RandomNext();

// Next value modulo n (n > 0), so 0..n-1.
int32_t RandomBelow(int32_t n);

// Draws and drops the next count values, as count more title frames would.
void SkipRandomDraws(uint32_t count);

// Puts the generator back to its process-start state.
void ResetRandom();
