// Watching a replay in the window (`tavoni --replay FILE`, and with
// --watch as F2's list of best runs opens it): Space pauses and goes on, Left and Right
// wind back and on by 10 seconds of play, 1 to 4 play at 1x, 2x, 4x and 8x,
// Escape closes the window. Winding back starts from the nearest of the
// save states the watch keeps every 500 frames as it plays, and races on
// from there; winding on races.
#pragma once

#include <cstddef>
#include <cstdint>

#include "input/menu_keys.h"

constexpr uint32_t WatchStateEvery = 500;
// The first state is kept a little into the session: a state of its very
// first frame does not give the frames after it back as they were (the
// frames after frame 20 all do); winding back stops there.
constexpr uint32_t WatchFirstState = 20;
constexpr uint32_t WatchSeekMs = 10000;
// The most save states kept (each some 160 KB): once there are this many,
// every other one goes and the states are kept half as often, so that a
// replay of days holds as much memory as one of hours.
constexpr size_t WatchMostStates = 128;

// replayFrames: how many frames the replay holds.
void StartReplayWatch(uint32_t replayFrames);
bool ReplayWatchKey(uint32_t vk, InputView view);
// At the end of every frame (the session's frame hook).
void ReplayWatchFrame(uint32_t frames);
void EndReplayWatch();
// How many save states the watch holds now.
size_t ReplayWatchStatesKept();
