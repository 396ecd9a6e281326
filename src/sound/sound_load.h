// Which bank LoadSoundBank reads: the built-in one. A test may point these
// at a copy with a damaged image to see how a failed load is handled.
#pragma once

#include <cstdint>

extern const uint8_t* ActiveSoundBank;
extern const uint32_t* ActiveSoundBankOffsets;
