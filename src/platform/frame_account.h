// The pace of the game: time goes into an account, and a game frame is due
// whenever a frame's time, 2 x wait ms, is owed. Three clocks feed it: the
// window's wait after each present (the frame timer), a web page's animation
// frames (the browser's time between them) and a libretro frontend's runs
// (a sixtieth of a second each). Whatever the clock, the game then keeps the
// pace its frame delay gives it.
//
// Time is counted in sixtieths of a millisecond: a frame is 120 x wait of
// them and a run of 1/60 s exactly 1000, so neither is ever rounded.
#pragma once

#include <cstdint>

constexpr uint32_t FrameTimePerMs = 60;
// At most this many frames run in one call of a clock: the shortest frame
// (2 ms) fits ten times into a 50 Hz screen's 20 ms, and a clock slower than
// 32 ms a call (a machine that cannot keep up) slows the game down instead of
// making it jump.
constexpr uint32_t MostFramesPerCall = 16;
// A gap longer than this, or than a frame when frames are longer (a hidden
// page, a machine that was asleep), is a pause: it counts as one frame, and
// the game goes on where it stopped instead of catching up.
constexpr uint32_t LongestGap = 250 * FrameTimePerMs;

struct FrameAccount {
  uint32_t owed;  // time not yet spent on frames
};

// The time of one frame at this frame delay.
constexpr uint32_t FrameTimeOf(uint32_t wait) { return 2 * wait * FrameTimePerMs; }
// Whole milliseconds in the account's units (none for a negative count).
uint32_t FrameTimeOfMs(int64_t ms);

// The first call of the clock runs a frame at once.
void OweOneFrame(FrameAccount& account, uint32_t frameTime);
// Time the clock says has passed since its last call.
void AddFrameTime(FrameAccount& account, uint32_t elapsed, uint32_t frameTime);
// Whether another frame is due in this call; takes its time if so.
// framesThisCall counts the call's frames (0 at its start).
bool TakeDueFrame(FrameAccount& account, uint32_t frameTime, uint32_t* framesThisCall);
// After a call's frames: what it could not catch up on is let go but for
// one frame, which the next call runs at once.
void EndFrameCall(FrameAccount& account, uint32_t frameTime);
// Whole milliseconds until the next frame is due (0: it is due).
uint32_t MsBeforeDueFrame(const FrameAccount& account, uint32_t frameTime);
