// Save states of the libretro core: the whole game in a block of fixed size
// with a versioned layout, so that a frontend can save and load, rewind and
// run ahead. What it holds: every run variable and table of the game, the
// random generator, the main loop's and the stylus tracker's state, the
// key state with its press latches, the pen state, the settings record, the
// BackBuffer, and the frontend loop's own account of time. Not held: the
// sound voices (a loaded state starts in silence), the sound library and
// its samples, and what belongs to the process rather than the game (the
// window, the display, the sound unavailable flag, a quit request).
#pragma once

#include <cstddef>
#include <cstdint>

// The frontend loop's account: what a run adds and a game frame takes.
struct FrontendLoopRecord {
  uint32_t owed;           // frontend time not yet spent on game frames, in 1/60 ms
  uint32_t runs;           // runs so far
  uint32_t audioCarry;     // the part of a sample owed to the next run, in 1/60 sample
  uint32_t journalFrames;  // a replay's frames played so far
  uint8_t playingReplay;   // the session plays a replay
};
extern FrontendLoopRecord FrontendLoop;

constexpr uint8_t SaveStateMagic[4] = {'T', 'V', 'S', 'S'};
// Raised with every change of what a state holds or how it is laid out.
constexpr uint16_t SaveStateVersion = 1;

// The size of every state of this version.
size_t SaveStateSize();

// Writes the state into data; false when size is smaller than
// SaveStateSize() or there is no game running.
bool WriteSaveState(uint8_t* data, size_t size);

// Replaces the game's state with the one in data, after checking the
// magic, the version, the size and the checksum; false, with nothing
// changed, for a state of another version or size or a damaged one. Before
// anything is taken, accept (when given) is shown the state's frontend loop
// record and may refuse it, or fit the session to it.
using SaveStateAcceptor = bool (*)(const FrontendLoopRecord& loop);
bool ReadSaveState(const uint8_t* data, size_t size, SaveStateAcceptor accept = nullptr);

// The names of the variables a state holds, in their order (for the
// record of what is covered).
const char* SaveStateFieldName(size_t index);
size_t SaveStateFieldCount();
