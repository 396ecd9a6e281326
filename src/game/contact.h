// Contact between two 16 x 16 things, given by their top-left corners: they
// touch when they are less than 16 pixels apart on both axes.
#pragma once

#include <cstdint>

inline bool SpritesTouch(int32_t ax, int32_t ay, int32_t bx, int32_t by) {
  const int32_t dx = ax - bx;
  const int32_t dy = ay - by;
  return dx > -16 && dx < 16 && dy > -16 && dy < 16;
}
