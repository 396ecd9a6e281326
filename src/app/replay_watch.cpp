#include "app/replay_watch.h"

#include <vector>

#include "app/input_journal.h"
#include "app/save_state.h"
#include "hosts/sdl/watch_clock.h"
#include "platform/shell.h"
#include "settings/settings.h"

namespace {

struct SavedMoment {
  uint32_t frames;
  std::vector<uint8_t> state;
};

struct ReplayWatchState {
  bool on = false;
  uint32_t replayFrames = 0;
  std::vector<SavedMoment> moments;  // in the order of their frames
  uint32_t every = WatchStateEvery;  // how often a state is kept
  // Where a seek goes (0: none pending) and whether the race is on to it.
  uint32_t target = 0;
  bool seeking = false;
};

ReplayWatchState Watch;

uint32_t FramesOf(uint32_t ms) {
  const uint32_t frameMs = 2u * (SaveRecord.wait ? SaveRecord.wait : 1);
  return ms / frameMs;
}

void Seek(int32_t direction) {
  const uint32_t now = JournalFrames();
  const uint32_t step = FramesOf(WatchSeekMs);
  // Winding back stops at the first moment kept.
  uint32_t target = direction < 0 ? (now > step + WatchFirstState ? now - step : WatchFirstState) : now + step;
  // The last frame ends the replay: a seek stops short of it.
  if (Watch.replayFrames > 1 && target >= Watch.replayFrames) target = Watch.replayFrames - 1;
  Watch.target = target;
  Watch.seeking = true;
}

bool AcceptMoment(const FrontendLoopRecord& loop) {
  return SeekPlayback(loop.journalFrames);
}

// Every other state goes (never the first, where winding back stops), and
// from then on one is kept half as often.
void Thin() {
  Watch.every *= 2;
  std::vector<SavedMoment> kept;
  for (SavedMoment& moment : Watch.moments) {
    if (moment.frames == WatchFirstState || moment.frames % Watch.every == 0) kept.push_back(std::move(moment));
  }
  Watch.moments = std::move(kept);
}

void Keep(uint32_t frames) {
  if (!Watch.moments.empty() && Watch.moments.back().frames >= frames) return;
  if (Watch.moments.size() >= WatchMostStates) Thin();
  if (frames != WatchFirstState && frames % Watch.every != 0) return;
  SavedMoment moment;
  moment.frames = frames;
  moment.state.resize(SaveStateSize());
  FrontendLoop = FrontendLoopRecord{};
  FrontendLoop.journalFrames = frames;
  FrontendLoop.playingReplay = 1;
  if (WriteSaveState(moment.state.data(), moment.state.size())) Watch.moments.push_back(std::move(moment));
}

}  // namespace

void StartReplayWatch(uint32_t replayFrames) {
  Watch = ReplayWatchState{};
  Watch.on = true;
  Watch.replayFrames = replayFrames;
  SetWatchSpeed(1);
  SetWatchPaused(false);
  SetWatchRacing(false);
}

bool ReplayWatchKey(uint32_t vk, InputView) {
  if (!Watch.on) return false;
  switch (vk) {
    case VK_SPACE:
      SetWatchPaused(!IsWatchPaused());
      return true;
    case VK_LEFT:
      Seek(-1);
      return true;
    case VK_RIGHT:
      Seek(1);
      return true;
    case '1':
    case '2':
    case '3':
    case '4':
      SetWatchSpeed(1u << (vk - '1'));
      return true;
    case VK_ESCAPE:
      // Closes the window; a paused replay goes on, so that its frame can
      // end and close.
      SetWatchPaused(false);
      PostMessage(FindWindow(WindowClassName, nullptr), WM_CLOSE, 0, 0);
      return true;
    default:
      return false;
  }
}

void ReplayWatchFrame(uint32_t frames) {
  if (!Watch.on) return;
  if (frames == WatchFirstState || frames % Watch.every == 0) Keep(frames);
  if (!Watch.seeking) return;
  if (Watch.target < frames) {
    // Back to the latest moment kept at or before the target, then on.
    const SavedMoment* from = nullptr;
    for (const SavedMoment& moment : Watch.moments) {
      if (moment.frames <= Watch.target) from = &moment;
    }
    if (from && ReadSaveState(from->state.data(), from->state.size(), AcceptMoment)) frames = from->frames;
  }
  if (frames < Watch.target) {
    SetWatchRacing(true);
    return;
  }
  Watch.seeking = false;
  SetWatchRacing(false);
}

void EndReplayWatch() {
  SetWatchRacing(false);
  SetWatchPaused(false);
  Watch = ReplayWatchState{};
}

size_t ReplayWatchStatesKept() {
  return Watch.moments.size();
}
