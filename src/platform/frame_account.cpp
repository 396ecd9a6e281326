/*
 * Adds clock time to an account, pays it out in whole frames and tells how long until the next is
 * due.
 */
#include "platform/frame_account.h"

uint32_t FrameTimeOfMs(int64_t ms) {
  if (ms <= 0) return 0;
  constexpr int64_t Most = UINT32_MAX / FrameTimePerMs;
  return static_cast<uint32_t>((ms < Most ? ms : Most) * FrameTimePerMs);
}

void OweOneFrame(FrameAccount& account, uint32_t frameTime) {
  account.owed = frameTime;
}

void AddFrameTime(FrameAccount& account, uint32_t elapsed, uint32_t frameTime) {
  const uint32_t pause = frameTime > LongestGap ? frameTime : LongestGap;
  const uint32_t counted = elapsed > pause ? frameTime : elapsed;
  // Tested against the room left, so the sum stops at UINT32_MAX instead of wrapping.
  account.owed = counted < UINT32_MAX - account.owed ? account.owed + counted : UINT32_MAX;
}

bool TakeDueFrame(FrameAccount& account, uint32_t frameTime, uint32_t* framesThisCall) {
  if (*framesThisCall >= MostFramesPerCall || account.owed < frameTime) return false;
  account.owed -= frameTime;
  ++*framesThisCall;
  return true;
}

void EndFrameCall(FrameAccount& account, uint32_t frameTime) {
  if (account.owed > frameTime) account.owed = frameTime;
}

uint32_t MsBeforeDueFrame(const FrameAccount& account, uint32_t frameTime) {
  if (account.owed >= frameTime) return 0;
  // Rounds up so a wait does not end early: a frame of 960 with 1 owed lacks 959, which gives 16
  // ms, not 15.
  return (frameTime - account.owed + FrameTimePerMs - 1) / FrameTimePerMs;
}
