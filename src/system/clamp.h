// Holding a value to its bounds, as the movement rules and the window
// geometry do.
#pragma once

#include <cstdint>

inline int32_t Clamp(int32_t value, int32_t low, int32_t high) {
  if (value < low) return low;
  if (value > high) return high;
  return value;
}
