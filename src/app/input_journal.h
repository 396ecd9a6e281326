// The journal of what the game reads from the machine, frame by frame: the
// result of every key query, the pen state, and whether it was asked to
// end. It records a session into a replay file, or plays one back in place
// of the host's input. The shell calls it at the two places the game reads:
// the key query and the end of the message drain, through the hooks that
// InstallJournal puts there.
//
// A frame begins at the first key query after a drain and ends at the next
// drain; drains without a key query since the last one (the start-up's wait
// for the sound output) belong to no frame. A frame's pen state is the one
// it reads: as the drains before it left it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "app/replay_format.h"
#include "system/system.h"

enum JournalMode : uint8_t {
  JournalOff,
  JournalRecording,
  JournalPlaying,
};

// Called when the first frame begins, before the game reads anything.
// Recording: fills in what the replay keeps of the session's start.
// Playing: applies the recorded start, or returns false with the reason
// when this session cannot start as the recorded one did.
using JournalStartHook = bool (*)(ReplayStart* start, char* error, size_t errorSize);

// Called at the end of every frame's drain, after the journal has done its
// part, with the number of frames done (1 for the first).
using JournalFrameObserver = void (*)(uint32_t frames, void* context);

// Back to process start: off, no hooks, no frames.
void ResetJournal();

// Records the session into path (written to a new file of a unique name
// beside it and renamed into place by FinishRecording).
bool StartRecording(const char* path, JournalStartHook start, char* error, size_t errorSize);
// Records the session in memory only (FinishRecording then writes nothing).
bool StartRecordingInMemory(JournalStartHook start);
// Recording: the replay of the frames so far, as a whole file would hold it
// if the session ended now; empty before the first frame, when not
// recording, or when the recording failed.
std::vector<uint8_t> JournalRecordingSoFar();
// Completes the file; false, with the reason, when it could not be written
// or the session had no frame.
bool FinishRecording(char* error, size_t errorSize);

// Plays the replay back; it must stay alive until the session ends. After
// its last frame the session is asked to end, as a closed window asks.
void StartPlayback(const ReplayData& replay, JournalStartHook start);

// Playing: goes on from the end of the given number of the replay's frames,
// as if they had just been played (a save state taken there was loaded).
// False when the replay has fewer frames.
bool SeekPlayback(uint32_t frames);

JournalMode CurrentJournalMode();
void SetJournalObserver(JournalFrameObserver observer, void* context);

// Frames ended so far, and whether one has begun and not yet ended.
uint32_t JournalFrames();
bool JournalFrameOpen();
// Playing: all the recorded frames have been played.
bool JournalPlaybackDone();
// Why playback or recording stopped short ("" while all is well). The
// session is then asked to end.
const char* JournalFailure();

// ---- The hooks at the key query and the drain --------------------------------

// Puts the two hooks below in place in the system and the shell.
void InstallJournal();

// The key query: takes the host's result and gives the one the game sees.
SHORT JournalKeyQuery(SHORT hostResult);
// The end of the message drain.
void EndJournalFrame();
