// What picking up an item does.
#pragma once

#include <cstdint>

// Applies the effect of the item in the slot (and plays its sound); the
// caller frees the slot afterwards.
void ApplyItemEffect(int32_t slot);
