#include "app/watch_controls.h"

#include <utility>
#include <vector>

#include "app/input_journal.h"
#include "app/save_state.h"
#include "settings/settings.h"
#include "system/system.h"

namespace {

struct KeptState {
  uint32_t frames;
  std::vector<uint8_t> bytes;
};

struct WatchControlsState {
  bool on = false;
  uint32_t replayFrames = 0;
  bool paused = false;
  uint32_t speed = 1;
  bool seeking = false;
  uint32_t target = 0;
  uint32_t spacing = WatchStateEvery;
  size_t mostStates = WatchMostStates;
  std::vector<KeptState> kept;                // in the order of their frames
  std::vector<std::vector<uint8_t>> unused;  // room of states let go, used again
};

WatchControlsState Watch;

uint32_t FramesOf(uint32_t ms) {
  const uint32_t frameMs = 2u * (SaveRecord.wait ? SaveRecord.wait : 1);
  return ms / frameMs;
}

// A seek goes no further back than the first frame, and stops short of the
// last.
uint32_t Bounded(uint32_t frames) {
  if (Watch.replayFrames > 1 && frames >= Watch.replayFrames) frames = Watch.replayFrames - 1;
  return frames < 1 ? 1 : frames;
}

bool AcceptKept(const FrontendLoopRecord& loop) {
  return loop.playingReplay == 1 && SeekPlayback(loop.journalFrames);
}

// Past the most states: every other one goes (the first frame's stays),
// and from now on they are kept twice as far apart.
void Thin() {
  Watch.spacing *= 2;
  std::vector<KeptState> staying;
  for (KeptState& state : Watch.kept) {
    if (state.frames == 1 || state.frames % Watch.spacing == 0) {
      staying.push_back(std::move(state));
    } else {
      Watch.unused.push_back(std::move(state.bytes));
    }
  }
  Watch.kept = std::move(staying);
}

void Keep(uint32_t frames) {
  if (!Watch.kept.empty() && Watch.kept.back().frames >= frames) return;
  if (Watch.kept.size() >= Watch.mostStates) {
    Thin();
    if (frames % Watch.spacing != 0) return;
  }
  KeptState state;
  state.frames = frames;
  if (!Watch.unused.empty()) {
    state.bytes = std::move(Watch.unused.back());
    Watch.unused.pop_back();
  }
  state.bytes.resize(SaveStateSize());
  FrontendLoop = FrontendLoopRecord{};
  FrontendLoop.journalFrames = frames;
  FrontendLoop.playingReplay = 1;
  if (WriteSaveState(state.bytes.data(), state.bytes.size())) Watch.kept.push_back(std::move(state));
}

}  // namespace

void StartWatchControls(uint32_t replayFrames, size_t mostStates) {
  Watch = WatchControlsState{};
  Watch.on = true;
  Watch.replayFrames = replayFrames;
  Watch.mostStates = mostStates < 2 ? 2 : mostStates;
}

void EndWatchControls() {
  Watch = WatchControlsState{};
}

bool WatchControlsOn() {
  return Watch.on;
}

uint32_t WatchReplayFrames() {
  return Watch.replayFrames;
}

WatchKeyResult WatchControlsKey(uint32_t vk) {
  if (!Watch.on) return WatchKeyNotTaken;
  switch (vk) {
    case VK_SPACE:
      Watch.paused = !Watch.paused;
      return WatchKeyTaken;
    case VK_LEFT:
    case VK_RIGHT:
      SeekWatchBy(vk == VK_LEFT ? -1 : 1, JournalFrames());
      return WatchKeyTaken;
    case '1':
    case '2':
    case '3':
    case '4':
      SetWatchTimes(1u << (vk - '1'));
      return WatchKeyTaken;
    case VK_ESCAPE:
      return WatchKeyClose;
    default:
      return WatchKeyNotTaken;
  }
}

bool WatchPaused() {
  return Watch.paused;
}

void SetWatchPause(bool paused) {
  Watch.paused = paused;
}

uint32_t WatchSpeed() {
  return Watch.speed;
}

void SetWatchTimes(uint32_t times) {
  uint32_t speed = 1;
  while (speed * 2 <= times && speed < WatchFastest) speed *= 2;
  Watch.speed = speed;
}

void SeekWatchTo(uint32_t frames) {
  if (!Watch.on) return;
  Watch.target = Bounded(frames);
  Watch.seeking = true;
}

void SeekWatchBy(int32_t direction, uint32_t frames) {
  // A seek on from one under way goes on from its target.
  const uint32_t from = Watch.seeking ? Watch.target : frames;
  const uint32_t step = FramesOf(WatchSeekMs);
  SeekWatchTo(direction < 0 ? (from > step ? from - step : 1) : from + step);
}

bool WatchSeeking() {
  return Watch.seeking;
}

uint32_t WatchSeekTarget() {
  return Watch.target;
}

uint32_t WatchFrameEnded(uint32_t frames) {
  if (!Watch.on) return frames;
  if (frames > 0 && (frames == 1 || frames % Watch.spacing == 0)) Keep(frames);
  if (!Watch.seeking) return frames;
  // The latest state at or before the target, when going back to it or on
  // from it is shorter than playing on from here.
  const KeptState* from = nullptr;
  for (const KeptState& state : Watch.kept) {
    if (state.frames <= Watch.target) from = &state;
  }
  if (from && (Watch.target < frames || from->frames > frames) &&
      ReadSaveState(from->bytes.data(), from->bytes.size(), AcceptKept, TakeTheStatesRecord)) {
    frames = from->frames;
  }
  // There, or behind it with no state to go back to.
  if (frames >= Watch.target) Watch.seeking = false;
  return frames;
}

size_t WatchStatesKept() {
  return Watch.kept.size();
}

uint32_t WatchStateSpacing() {
  return Watch.spacing;
}
