// The page's watch view: the exports its bar calls (pause, speed, seeking
// with the frames wound on in slices the page asks for, so that it stays
// responsive), and the player's own game kept as a save state while a
// replay is watched, to go back to where it was. Watching writes nothing:
// the settings record and the high score stay as the player's game left
// them.
#include "app/web_watch.h"

#include <emscripten.h>

#include <cstring>
#include <vector>

#include "app/input_journal.h"
#include "app/save_state.h"
#include "app/session_runner.h"
#include "app/watch_controls.h"
#include "app/web_game.h"
#include "app/web_session.h"
#include "hosts/web/web_host.h"
#include "input/host_input.h"
#include "platform/shell.h"
#include "settings/settings.h"

namespace {

struct PlayersGame {
  bool kept = false;
  std::vector<uint8_t> state;
  uint32_t frames = 0;
  uint8_t written[SaveRecordBytes] = {};  // the record as last written for it
};

struct WebWatchState {
  PlayersGame player;
  // Frames of the page's clock while the replay played (the speed test
  // counts the game frames run in them).
  uint32_t clockFrames = 0;
  bool toLastFrame = false;  // a seek to the very end plays the last frame too
};

WebWatchState Watch;

void WatchFrame(uint32_t frames) {
  const uint32_t now = WatchFrameEnded(frames);
  if (now != frames) SetWebGameFrames(now);
}

bool AcceptPlayersGame(const FrontendLoopRecord& loop) {
  return loop.playingReplay == 0;
}

// The seek has arrived: its frame goes to the page.
void ShowArrived() {
  ShowWebPictures(true);
  PresentFrame();
}

}  // namespace

void StartWebWatch(uint32_t replayFrames) {
  StartWatchControls(replayFrames);
  SetSessionFrameHook(WatchFrame);
  Watch.clockFrames = 0;
  Watch.toLastFrame = false;
}

void EndWebWatch() {
  if (!WatchControlsOn()) return;
  SetSessionFrameHook(nullptr);
  EndWatchControls();
  ShowWebPictures(true);
}

bool WebWatchKey(uint32_t vk, InputView) {
  const WatchKeyResult result = WatchControlsKey(vk);
  if (result == WatchKeyNotTaken) return false;
  // The page acts once the key's event is over: it closes the view, or
  // shows the new state of the controls and winds on to a seek.
  if (result == WatchKeyClose) {
    EM_ASM({ Module["tavoniWatchClose"](); });
  } else {
    EM_ASM({ Module["tavoniWatchChanged"](); });
  }
  return true;
}

uint32_t WebWatchFramesPerFrame() {
  if (!WatchControlsOn()) return 1;
  if (WatchPaused() || WatchSeeking()) return 0;
  ++Watch.clockFrames;
  return WatchSpeed();
}

extern "C" {

// Keeps the player's game in a save state and ends it, writing nothing.
// Returns 1 when a game of the player's was kept (0: none ran).
EMSCRIPTEN_KEEPALIVE int tavoni_watch_leave_game() {
  if (!WebGameLive()) return 0;
  Watch.player = PlayersGame{};
  Watch.player.state.resize(SaveStateSize());
  FrontendLoop = FrontendLoopRecord{};
  if (!WriteSaveState(Watch.player.state.data(), Watch.player.state.size())) {
    Watch.player = PlayersGame{};
    return 0;
  }
  Watch.player.frames = WebGameFrames();
  CopyWebGameWritten(Watch.player.written);
  Watch.player.kept = true;
  EndWebGameUnwritten();
  return 1;
}

// The player's game, started again by the page, goes on from where it was
// left: the same frame, settings record and high score. Returns 1 when it
// was put back.
EMSCRIPTEN_KEEPALIVE int tavoni_watch_back_to_game() {
  if (!Watch.player.kept || !WebGameLive()) return 0;
  PlayersGame& player = Watch.player;
  if (!ReadSaveState(player.state.data(), player.state.size(), AcceptPlayersGame, TakeTheStatesRecord)) return 0;
  SetWebGameFrames(player.frames);
  SetWebGameWritten(player.written);
  WebSessionResumed();
  InputStateReplaced();
  PresentFrame();
  Watch.player = PlayersGame{};
  return 1;
}

// Whether a game of the player's is kept to go back to.
EMSCRIPTEN_KEEPALIVE int tavoni_watch_game_kept() {
  return Watch.player.kept ? 1 : 0;
}

// Asks for a seek to the end of this many of the replay's frames; the
// page then calls tavoni_watch_advance until it is there.
EMSCRIPTEN_KEEPALIVE void tavoni_watch_seek(double frames) {
  if (!WatchControlsOn()) return;
  const uint32_t length = WatchReplayFrames();
  const uint32_t to = frames < 1 ? 1 : frames >= length ? length : static_cast<uint32_t>(frames);
  Watch.toLastFrame = to == length;
  SeekWatchTo(to);
}

// Winds on to the seek's frame, at most `most` frames in this call, from
// the nearest state kept, without showing the frames on the way; the frame
// it arrives at is shown. Returns the frames still to go (0: there), or -1
// when the game has ended (the replay's last frame).
EMSCRIPTEN_KEEPALIVE int tavoni_watch_advance(int most) {
  if (!WebGameRunning()) return -1;
  if (!WatchControlsOn()) return 0;
  if (WatchSeeking()) SetWebGameFrames(WatchFrameEnded(JournalFrames()));
  ShowWebPictures(false);
  for (int i = 0; i < most && WatchSeeking(); ++i) {
    if (!RunWebGameFrame()) return -1;
  }
  if (WatchSeeking()) return static_cast<int>(WatchSeekTarget() - JournalFrames());
  ShowArrived();
  if (Watch.toLastFrame) {
    // The last frame ends the replay, as when it is played to there.
    Watch.toLastFrame = false;
    if (!RunWebGameFrame()) return -1;
  }
  return 0;
}

EMSCRIPTEN_KEEPALIVE void tavoni_watch_pause(int paused) {
  SetWatchPause(paused != 0);
}

EMSCRIPTEN_KEEPALIVE void tavoni_watch_speed(int times) {
  SetWatchTimes(times > 0 ? static_cast<uint32_t>(times) : 1);
}

// The controls and the position, for the page's bar: paused, speed, the
// frames played, the replay's frames and whether a seek is under way.
EMSCRIPTEN_KEEPALIVE int tavoni_watch_paused() {
  return WatchPaused() ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE int tavoni_watch_times() {
  return static_cast<int>(WatchSpeed());
}

EMSCRIPTEN_KEEPALIVE double tavoni_watch_frame() {
  return WatchControlsOn() ? JournalFrames() : 0;
}

EMSCRIPTEN_KEEPALIVE double tavoni_watch_length() {
  return WatchReplayFrames();
}

EMSCRIPTEN_KEEPALIVE int tavoni_watch_seeking() {
  return WatchSeeking() ? 1 : 0;
}

// The states kept, and the page clock's frames while the replay played.
EMSCRIPTEN_KEEPALIVE int tavoni_watch_states() {
  return static_cast<int>(WatchStatesKept());
}

EMSCRIPTEN_KEEPALIVE double tavoni_watch_clock_frames() {
  return Watch.clockFrames;
}

}  // extern "C"
