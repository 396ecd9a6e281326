// Save states of the libretro core: the whole game in a block of fixed size
// with a versioned layout, so that a frontend can save and load, rewind and
// run ahead. What it holds: every run variable and table of the game, the
// random generator, the main loop's and the stylus tracker's state, the
// key state with its press latches, the pen state, the settings record, the
// BackBuffer, the effect voices (a loaded state goes on playing what was
// playing), and the frontend loop's own account of time. Not held: the
// sound library and its samples, and what belongs to the process rather
// than the game (the window, the display, the sound unavailable flag, a
// quit request).
#pragma once

#include <cstddef>
#include <cstdint>

// The frontend calls the core this many times a second.
constexpr uint32_t RunsPerSecond = 60;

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
constexpr uint16_t SaveStateVersion = 2;

// The size of every state of this version.
size_t SaveStateSize();

// Writes the state into data; false when size is smaller than
// SaveStateSize() or there is no game running.
bool WriteSaveState(uint8_t* data, size_t size);

// Replaces the game's state with the one in data, after checking the
// magic, the version, the size, the checksum and every value against the
// range the game can give it; false, with nothing changed, for a state of
// another version or size, a damaged one or one the game cannot be in. The
// state's settings record gives the frame delay and, when it is higher,
// the high score; the player's key codes and sound switch stay. Before
// anything is taken, accept (when given) is shown the state's frontend loop
// record and may refuse it, or fit the session to it.
// A replay watched plays with settings of its own: there the state's whole
// settings record is taken (TakeTheStatesRecord), high score and all, so
// that the frames after the load are the replay's own.
using SaveStateAcceptor = bool (*)(const FrontendLoopRecord& loop);
enum SaveStateRecordUse : uint8_t { KeepThePlayersRecord, TakeTheStatesRecord };
bool ReadSaveState(const uint8_t* data, size_t size, SaveStateAcceptor accept = nullptr,
                   SaveStateRecordUse record = KeepThePlayersRecord);

// Why a state would be refused: "size", "magic", "version", "header",
// "checksum", or the name of the first field whose value the game cannot
// give it; nullptr for a state that can be loaded.
const char* SaveStateProblem(const uint8_t* data, size_t size);

// The names of the variables a state holds, in their order (for the
// record of what is covered), and where each lies in a state with the
// range of values it may hold.
const char* SaveStateFieldName(size_t index);
size_t SaveStateFieldCount();
struct SaveStateFieldPlace {
  const char* name;
  size_t offset;          // of its first element, from the state's start
  uint32_t elementBytes;  // 1, 2 or 4, little-endian
  uint32_t count;
  bool isSigned;
  int64_t low;
  int64_t high;
};
SaveStateFieldPlace SaveStateField(size_t index);
