// Watching a replay in the window (`tavoni --replay FILE`, and with --watch
// as F2's list of best runs opens it), with the watch's controls
// (watch_controls.h) on the window's clock: it runs at the watch's speed,
// stands still while paused, and races through the frames of a seek.
// Escape closes the window.
#pragma once

#include <cstdint>

#include "input/menu_keys.h"

// replayFrames: how many frames the replay holds.
void StartReplayWatch(uint32_t replayFrames);
bool ReplayWatchKey(uint32_t vk, InputView view);
// At the end of every frame (the session's frame hook).
void ReplayWatchFrame(uint32_t frames);
void EndReplayWatch();
