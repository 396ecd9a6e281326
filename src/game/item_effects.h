// What picking up an item does, and the placing of new items at free spots,
// shared by the spawning, the item pass and the Turner's effect.
#pragma once

#include <cstdint>

// The first free item slot, or -1 when all are in use.
int32_t FirstFreeItemSlot();

// Puts an item of the kind into the free slot at a free spot. When no free
// spot is found the slot stays free and false is returned.
bool PlaceItemInSlot(int32_t slot, int8_t kind);

// Applies the effect of the item in the slot (and plays its sound); the
// caller frees the slot afterwards.
void ApplyItemEffect(int32_t slot);
