// Watching a replay, as the window and the web page both do it: Space
// pauses and goes on, Left and Right seek 10 seconds of play back and on,
// 1 to 4 play at 1x, 2x, 4x and 8x, Escape closes. As the replay plays, a
// save state is kept every 500 frames (at most WatchMostStates of them: a
// longer replay keeps every other one, and then every fourth, so that they
// still span all that was played), and the first frame's. A seek goes back
// to the latest state kept at or before its frame and plays on from there;
// the host runs the frames up to the target as fast as it can.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr uint32_t WatchStateEvery = 500;
constexpr size_t WatchMostStates = 48;
constexpr uint32_t WatchSeekMs = 10000;
constexpr uint32_t WatchFastest = 8;

// Starts watching a replay of this many frames: playing at 1x, nothing
// kept yet, no seek under way; mostStates bounds the states kept.
void StartWatchControls(uint32_t replayFrames, size_t mostStates = WatchMostStates);
void EndWatchControls();
bool WatchControlsOn();
uint32_t WatchReplayFrames();

enum WatchKeyResult : uint8_t {
  WatchKeyNotTaken,
  WatchKeyTaken,
  WatchKeyClose,  // Escape: the host closes the watch
};
// A key going down (its Windows code): Space, Left, Right and 1 to 4 act
// here, Escape asks the host to close.
WatchKeyResult WatchControlsKey(uint32_t vk);

bool WatchPaused();
void SetWatchPause(bool paused);
// 1, 2, 4 or 8 (other values are taken to the nearest of those below).
uint32_t WatchSpeed();
void SetWatchTimes(uint32_t times);

// Asks for a seek to the end of this many of the replay's frames (at least
// 1; a seek stops short of the last frame, which ends the replay), or 10
// seconds of play back (direction < 0) or on from frames.
void SeekWatchTo(uint32_t frames);
void SeekWatchBy(int32_t direction, uint32_t frames);
// Whether a seek is under way, and its target.
bool WatchSeeking();
uint32_t WatchSeekTarget();

// At the end of every frame, with the frames played (1 for the first):
// keeps a state when one is due, and for a seek under way goes to the
// nearest state kept before its target when that is nearer than playing
// on. Returns the frames played after that (another number after a load);
// the seek ends there when they reach its target.
uint32_t WatchFrameEnded(uint32_t frames);

// The states kept, and the frames they are kept apart.
size_t WatchStatesKept();
uint32_t WatchStateSpacing();
