// The game on a web page. The page mounts the settings folder (kept in the
// browser's IndexedDB) and fetches a replay if asked to, then starts the
// game here and drives it on the game's own clock: real time goes into an
// account, a game frame runs whenever the frame's 2 x wait ms are owed, and
// the page calls again when the next one is due, so that the game runs at
// the desktop's speed whatever the screen's refresh rate. A page has no
// process to end: "Quit" saves and shows the title again.
//
// The settings file is shared by every tab of the page's site: before a
// write the page reads the stored file again (it may hold a higher score
// from another tab) and the larger high score is kept.
#include <emscripten.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/game_input.h"
#include "app/input_journal.h"
#include "app/launch_options.h"
#include "app/replay_format.h"
#include "app/session_runner.h"
#include "app/state_report.h"
#include "app/virtual_process.h"
#include "app/web_game.h"
#include "app/web_session.h"
#include "app/web_watch.h"
#include "app/win_main.h"
#include "game/main_loop.h"
#include "game/screens.h"
#include "hosts/web/web_audio.h"
#include "hosts/web/web_host.h"
#include "platform/frame_account.h"
#include "platform/shell.h"
#include "settings/settings.h"
#include "system/gx.h"

namespace {

constexpr char ReplayStatePath[] = "/tmp/replay-end.json";

struct WebGame {
  uint8_t running;
  uint8_t replay;
  int status;             // a replay's end: its exit status as on the desktop
  FrameAccount account;
  double clockMs;      // the animation frames' time, summed
  uint64_t clockTime;  // the same in the account's units, as counted so far
  uint32_t frames;
  uint8_t saved[SaveRecordBytes];  // the record as last written
  uint8_t writeAsked;              // the page is reading the stored file back first
};

WebGame Game = {};

// The last state text handed to the page: it stays valid until the next
// call of tavoni_state.
struct WebStateText {
  char* text;
  size_t length;
};

WebStateText StateText = {};

// Asks the page to write the settings when they differ from what was
// written last: it reads the stored file back from the browser, then calls
// tavoni_write_settings.
void SaveIfChanged(bool always) {
  if (Game.replay || Game.writeAsked) return;
  uint8_t now[SaveRecordBytes];
  EncodeSaveRecord(SaveRecord, now);
  if (!always && std::memcmp(now, Game.saved, SaveRecordBytes) == 0) return;
  Game.writeAsked = 1;
  EM_ASM({ Module["tavoniPersist"](); });
}

// The high score of the stored settings file, or -1 when there is no whole
// record there.
int32_t StoredHighScore() {
  FILE* file = std::fopen(SettingsPath, "rb");
  if (!file) return -1;
  uint8_t bytes[SaveRecordBytes + 1];
  const size_t read = std::fread(bytes, 1, sizeof bytes, file);
  std::fclose(file);
  if (read != SaveRecordBytes) return -1;
  SaveRecordLayout stored;
  DecodeSaveRecord(bytes, stored);
  if (static_cast<uint16_t>(stored.checksum) != static_cast<uint16_t>(SaveRecordChecksum(stored))) return -1;
  return stored.highScore;
}

void EndGame() {
  EndWebWatch();
  EndMainLoop();
  EndWinMain();
  Game.status = EndSession(0);
  Game.running = 0;
  StopWebAudio();
  StopWebHost();
}

// Writes the record with the larger of its own and the stored high score.
int WriteKeepingHighScore() {
  const int32_t stored = StoredHighScore();
  if (stored > SaveRecord.highScore) SaveRecord.highScore = static_cast<int16_t>(stored);
  if (!SaveSettings()) return 0;
  EncodeSaveRecord(SaveRecord, Game.saved);
  return 1;
}

// The game ended its loop: "Quit" on the page, or the end of a replay.
void LoopEnded() {
  if (!Game.replay) {
    SaveIfChanged(true);
    // The touch that chose "Quit" is still down: it must not start a run.
    StylusTap = 0;
    ShowTitleScreen();
    return;
  }
  EndGame();
}

// The host is put in place once the session has begun.
void UseNoHostYet() {}

uint32_t FrameTime() {
  return FrameTimeOf(SaveRecord.wait);
}

// The browser's milliseconds come as fractions: they are summed, and the
// account is given what the sum has grown by in its units, so that nothing
// is lost to rounding however many callbacks come. A time that is not a
// positive number counts as none; a huge one is a pause anyway.
uint32_t PageTimeSince(double elapsedMs) {
  if (!(elapsedMs > 0)) return 0;
  Game.clockMs += elapsedMs < 1e6 ? elapsedMs : 1e6;
  const uint64_t now = static_cast<uint64_t>(Game.clockMs * FrameTimePerMs + 0.5);
  const uint64_t elapsed = now > Game.clockTime ? now - Game.clockTime : 0;
  Game.clockTime = now;
  return elapsed < UINT32_MAX ? static_cast<uint32_t>(elapsed) : UINT32_MAX;
}

}  // namespace

bool WebGameRunning() {
  return Game.running != 0;
}

bool WebGameLive() {
  return Game.running && !Game.replay;
}

bool RunWebGameFrame() {
  if (!Game.running) return false;
  ++Game.frames;
  if (!MainLoopFrame(WithoutFrameWait)) {
    LoopEnded();
  } else {
    SaveIfChanged(false);
  }
  return Game.running != 0;
}

uint32_t WebGameFrames() {
  return Game.frames;
}

void SetWebGameFrames(uint32_t frames) {
  Game.frames = frames;
}

void CopyWebGameWritten(uint8_t record[SaveRecordBytes]) {
  std::memcpy(record, Game.saved, SaveRecordBytes);
}

void SetWebGameWritten(const uint8_t record[SaveRecordBytes]) {
  std::memcpy(Game.saved, record, SaveRecordBytes);
}

void EndWebGameUnwritten() {
  if (!Game.running) return;
  // The main loop's end saves the settings: here they stay in memory.
  KeepSettingsInMemory(nullptr);
  EndGame();
}

extern "C" {

// Starts the game: display kind by its --display name ("" for colour),
// settings in settingsPath, or a replay file to play back (then the
// settings are the replay's own). Returns 0, or the desktop's exit status
// for a refused replay.
EMSCRIPTEN_KEEPALIVE int tavoni_start(const char* display, const char* settingsPath, const char* replayPath) {
  if (Game.running) EndGame();
  LaunchOptions options;
  const int kind = display[0] ? DisplayKindFromName(display) : DisplayColor;
  options.display = kind >= 0 ? static_cast<DisplayKind>(kind) : DisplayColor;
  // Every start is a fresh process's: the page may start a game again (a
  // replay watched again, a replay file dropped on the page).
  StartFreshProcess(UseNoHostYet, options.display);
  Game = WebGame{};
  if (replayPath[0]) {
    options.replayPath = replayPath;
    options.statePath = ReplayStatePath;
    Game.replay = 1;
  } else {
    options.settingsPath = settingsPath;
  }
  PrepareWebSession(&options, Game.replay);
  // The first visit of all: no settings have been kept in the browser yet.
  const bool firstVisit = !Game.replay && ::access(settingsPath, F_OK) != 0;
  const int status = BeginSession(options);
  if (status) return status;
  // A replay is watched: the keys touch nothing of it. The controls card
  // greets the first visit; losing the focus pauses a run, as in the window.
  StartWebHost(InputSetup{GameInputView, !Game.replay, true, firstVisit, Game.replay ? WebWatchKey : nullptr},
               SettingsButtonCode);
  StartWebAudio();
  int startStatus = 0;
  if (!StartWinMain(nullptr, SW_SHOW, &startStatus)) return EndSession(startStatus ? startStatus : 1);
  StartMainLoop();
  EncodeSaveRecord(SaveRecord, Game.saved);
  Game.running = 1;
  if (Game.replay) StartWebWatch(SessionReplayFrames());
  // Kept at once, so that the controls card shows on the first visit only.
  if (firstVisit) SaveIfChanged(true);
  // The page's first call draws the first game frame.
  OweOneFrame(Game.account, FrameTime());
  return 0;
}

// The page's call, elapsedMs after the last one. Returns how many game
// frames ran, or -1 once the game has ended (a replay's end).
EMSCRIPTEN_KEEPALIVE int tavoni_tick(double elapsedMs) {
  if (!Game.running) return -1;
  AddFrameTime(Game.account, PageTimeSince(elapsedMs), FrameTime());
  int ran = 0;
  // The frame delay can change in the menu, between two frames.
  uint32_t taken = 0;
  while (Game.running && TakeDueFrame(Game.account, FrameTime(), &taken)) {
    // A replay watched runs at its speed, and stands while paused or wound on.
    for (uint32_t i = WebWatchFramesPerFrame(); i > 0 && RunWebGameFrame(); --i) ++ran;
  }
  EndFrameCall(Game.account, FrameTime());
  return Game.running ? ran : -1;
}

// How long after the last call the next game frame is due, in ms.
EMSCRIPTEN_KEEPALIVE double tavoni_next_frame_ms() {
  return MsBeforeDueFrame(Game.account, FrameTime());
}

// The page is hidden or left: the settings are written if they changed.
EMSCRIPTEN_KEEPALIVE void tavoni_save() {
  if (Game.running) SaveIfChanged(false);
}

// The page has read the stored settings back from the browser: the larger
// high score is kept and the record written. Returns whether it was
// written (the page then keeps it in the browser).
EMSCRIPTEN_KEEPALIVE int tavoni_write_settings() {
  Game.writeAsked = 0;
  if (!Game.running || Game.replay) return 0;
  return WriteKeepingHighScore();
}

// The page ends the game to start another (a replay the player dropped on
// the page, or a run after a replay's end): a live game writes its
// settings first. Returns whether it wrote them (the page then keeps them
// in the browser).
EMSCRIPTEN_KEEPALIVE int tavoni_stop() {
  if (!Game.running) return 0;
  const int wrote = Game.replay ? 0 : WriteKeepingHighScore();
  EndGame();
  return wrote;
}

// The largest replay file the game reads.
EMSCRIPTEN_KEEPALIVE double tavoni_replay_largest() {
  return static_cast<double>(ReplayLargestFile);
}

// The replay's exit status once it has ended (0: it played to its end).
EMSCRIPTEN_KEEPALIVE int tavoni_status() {
  return Game.status;
}

// The menu's frame delay ("--Wait++"), as the settings hold it.
EMSCRIPTEN_KEEPALIVE int tavoni_frame_delay() {
  return SaveRecord.wait;
}

// The menu's sound switch, as the settings hold it.
EMSCRIPTEN_KEEPALIVE int tavoni_sound_on() {
  return SaveRecord.soundOn;
}

// The game's state as the headless runner reports it, as JSON; after a
// replay, the state it ended in.
EMSCRIPTEN_KEEPALIVE const char* tavoni_state() {
  std::free(StateText.text);
  StateText.text = nullptr;
  if (!Game.running && Game.replay) {
    FILE* in = std::fopen(ReplayStatePath, "rb");
    if (!in) return "";
    FILE* out = open_memstream(&StateText.text, &StateText.length);
    int c;
    while ((c = std::fgetc(in)) != EOF) std::fputc(c, out);
    std::fclose(in);
    std::fclose(out);
    return StateText.text;
  }
  if (!Game.running) return "";
  FILE* out = open_memstream(&StateText.text, &StateText.length);
  WriteStateJson(out, Game.frames);
  std::fclose(out);
  return StateText.text;
}

}  // extern "C"
