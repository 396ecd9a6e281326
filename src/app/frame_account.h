// The pace of a host that gets called back by the screen (a browser's
// animation frames) rather than waiting itself: real time goes into an
// account, and a game frame is due whenever a frame's 2 x wait ms are owed,
// so that the game keeps the desktop's speed at any refresh rate.
#pragma once

#include <cstdint>

// At most this many frames run in one callback: enough for the shortest
// frame delay (2 ms) on a 60 Hz screen but for a fraction of a frame.
constexpr int MaxFramesPerCallback = 8;
// A gap longer than this (a hidden page, a machine that was asleep) is a
// pause: the game goes on where it stopped instead of catching up.
constexpr double LongestCallbackGapMs = 250;

struct FrameAccount {
  double owedMs;
  int framesThisCallback;
};

// The first callback draws a frame at once.
void StartFrameAccount(FrameAccount& account, int32_t frameMs);
// A callback, elapsedMs after the last one.
void AddCallbackTime(FrameAccount& account, double elapsedMs, int32_t frameMs);
// Whether another frame is due in this callback; takes its time if so.
bool TakeDueFrame(FrameAccount& account, int32_t frameMs);
// After the callback's frames: time owed beyond one frame is let go.
void EndCallback(FrameAccount& account, int32_t frameMs);
