#include "app/replay_watch.h"

#include "app/watch_controls.h"
#include "hosts/sdl/watch_clock.h"
#include "platform/shell.h"
#include "system/system.h"

namespace {

// The window's clock follows the watch's controls.
void FollowControls() {
  SetWatchSpeed(WatchSpeed());
  SetWatchPaused(WatchPaused());
  SetWatchRacing(WatchSeeking());
}

}  // namespace

void StartReplayWatch(uint32_t replayFrames) {
  StartWatchControls(replayFrames);
  FollowControls();
}

bool ReplayWatchKey(uint32_t vk, InputView) {
  switch (WatchControlsKey(vk)) {
    case WatchKeyNotTaken:
      return false;
    case WatchKeyClose:
      // A paused replay goes on, so that its frame can end and close.
      SetWatchPause(false);
      PostMessage(FindWindow(WindowClassName, nullptr), WM_CLOSE, 0, 0);
      break;
    case WatchKeyTaken:
      break;
  }
  FollowControls();
  return true;
}

void ReplayWatchFrame(uint32_t frames) {
  if (!WatchControlsOn()) return;
  WatchFrameEnded(frames);
  SetWatchRacing(WatchSeeking());
}

void EndReplayWatch() {
  EndWatchControls();
  FollowControls();
}
