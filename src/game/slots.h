// The entity tables' slots: a slot is free while its kind, life or active
// byte is 0, and a spawn takes the first free one in slot order.
#pragma once

#include <cstdint>

// The first free slot of the table whose marks these are, or -1 when every
// slot is in use.
template <int Slots>
int32_t FirstFreeSlot(const int8_t (&marks)[Slots]) {
  for (int32_t i = 0; i < Slots; ++i) {
    if (marks[i] == 0) return i;
  }
  return -1;
}
