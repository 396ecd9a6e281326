// The built-in sound bank: the 19 effects as complete RIFF WAVE images, one
// after the other, generated at build time from assets/sounds.
#pragma once

#include <cstdint>

#include "sound/sound.h"

// Image i is the bytes from SoundBankOffsets[i] up to, not including,
// SoundBankOffsets[i + 1]; the last entry is the length of all images.
extern const uint8_t SoundBank[];
extern const uint32_t SoundBankOffsets[SoundCount + 1];
