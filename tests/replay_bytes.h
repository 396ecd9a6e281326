// Replay files made in memory for the tests: written by the game's own
// writer, and sealed again after a test has changed their bytes.
#pragma once

#include <cstdint>
#include <vector>

#include "app/replay_format.h"

// A replay file of the frames, as the recorder writes it.
std::vector<uint8_t> EncodedReplay(const ReplayStart& start, const std::vector<ReplayFrame>& frames);

// The bytes with their closing CRC-32 made right again after an edit.
std::vector<uint8_t> Resealed(std::vector<uint8_t> bytes);
