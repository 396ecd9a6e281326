// The byte image of a RIFF WAVE file: 8-bit unsigned mono PCM at 11025 Hz,
// the format chunk, the data chunk (with a pad byte after an odd length),
// then any further chunks.
#pragma once

#include <cstdint>
#include <vector>

#include "description.h"

std::vector<uint8_t> WaveImage(const std::vector<uint8_t>& samples, const std::vector<ExtraChunk>& chunks);
