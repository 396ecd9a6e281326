/*
 * Keeps a running balance of real time owed: callbacks add to it, due frames draw from it, and
 * EndCallback cuts the rest to one frame.
 */
#include "app/frame_account.h"

void StartFrameAccount(FrameAccount& account, int32_t frameMs) {
  account.owedMs = frameMs;
  account.framesThisCallback = 0;
}

void AddCallbackTime(FrameAccount& account, double elapsedMs, int32_t frameMs) {
  account.framesThisCallback = 0;
  // The negated test also turns away NaN, which would otherwise stay in owedMs.
  if (!(elapsedMs > 0)) return;
  account.owedMs += elapsedMs > LongestCallbackGapMs ? frameMs : elapsedMs;
}

bool TakeDueFrame(FrameAccount& account, int32_t frameMs) {
  if (account.framesThisCallback >= MaxFramesPerCallback || account.owedMs < frameMs) return false;
  account.owedMs -= frameMs;
  ++account.framesThisCallback;
  return true;
}

void EndCallback(FrameAccount& account, int32_t frameMs) {
  if (account.owedMs > frameMs) account.owedMs = frameMs;
}
