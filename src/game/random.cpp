/*
 * Steps one shared 32-bit state per draw and returns its bits 16 to 30, so an extra draw shifts
 * all later ones.
 */
#include "game/random.h"

uint32_t RandomState = 1;

int32_t RandomNext() {
  RandomState = RandomState * 214013u + 2531011u;
  return static_cast<int32_t>((RandomState >> 16) & 0x7FFF);
}

int32_t RandomBelow(int32_t n) {
  return RandomNext() % n;
}

void SkipRandomDraws(uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) RandomNext();
}

void ResetRandom() {
  RandomState = 1;
}
