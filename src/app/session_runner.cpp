#include "app/session_runner.h"
#include "app/win_main.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/input_journal.h"
#include "app/random_input.h"
#include "app/replay_format.h"
#include "app/state_report.h"
#include "app/virtual_process.h"
#include "game/game_reset.h"
#include "game/main_loop.h"
#include "game/random.h"
#include "gfx/blitter.h"
#include "hosts/virtual/virtual_host.h"
#include "platform/shell.h"
#include "settings/settings.h"
#include "sound/sound.h"
#include "system/atomic_write.h"
#include "system/report.h"
#include "system/system.h"

namespace {

constexpr int Refused = 2;
constexpr int NotWritten = 1;

struct SessionRun {
  LaunchOptions options;
  ReplayData replay;
  FILE* hashes = nullptr;
  AtomicFile hashesFile = {};
  std::vector<uint8_t> shot;  // per screenshot request: written
  bool stateWritten = false;
  std::string outputError;    // the first output that could not be written
  RandomInputState random = {};
  VirtualScript player = nullptr;
  void* playerContext = nullptr;
};

SessionFrameHook FrameHook = nullptr;

SessionRun Run;

void Complain(const std::string& what) {
  ReportFailure("%s", what.c_str());
}

void OutputFailed(const std::string& what) {
  if (Run.outputError.empty()) Run.outputError = what;
}

// ---- The start a replay keeps -------------------------------------------------

// A ranked session's random numbers start as many draws on as its ticket
// says, before the first title frame draws its own.
bool RecordStart(ReplayStart* start, char*, size_t) {
  EncodeSaveRecord(SaveRecord, start->settings);
  start->flags = SoundUnavailable ? ReplaySoundUnavailable : 0;
  start->ranked = Run.options.ranked;
  start->ticket = Run.options.ticket;
  if (start->ranked) SkipRandomDraws(start->ticket.draws);
  return true;
}

bool ApplyStart(ReplayStart* start, char* error, size_t errorSize) {
  const bool recordedWithoutSound = (start->flags & ReplaySoundUnavailable) != 0;
  if (recordedWithoutSound && !SoundUnavailable) {
    // The recorded session could not load its sounds, which locked the
    // menu's switch; this one keeps it locked the same way.
    SoundUnavailable = 1;
  } else if (!recordedWithoutSound && SoundUnavailable) {
    std::snprintf(error, errorSize, "its sound effects cannot be loaded here, and the recorded session had them");
    return false;
  }
  uint8_t now[SaveRecordBytes];
  EncodeSaveRecord(SaveRecord, now);
  if (std::memcmp(now, start->settings, SaveRecordBytes) != 0) {
    std::snprintf(error, errorSize, "the settings were not read back as they were recorded");
    return false;
  }
  if (start->ranked) SkipRandomDraws(start->ticket.draws);
  return true;
}

// ---- Every frame ------------------------------------------------------------

void WriteState(uint32_t frames) {
  Run.stateWritten = true;
  const std::string& path = Run.options.statePath;
  char why[512];
  AtomicFile file;
  if (!BeginAtomicFile(&file, path.c_str(), 0644, 0, why, sizeof why)) {
    OutputFailed("cannot write " + path + ": " + why);
    return;
  }
  FILE* out = OpenAtomicFileStream(&file);
  if (!out) {
    OutputFailed("cannot write " + path + ": " + std::strerror(errno));
    AbandonAtomicFile(&file);
    return;
  }
  WriteStateJson(out, frames);
  if (!CloseStreamAndCommit(&file, out, why, sizeof why)) OutputFailed("cannot write " + path + ": " + why);
}

void ObserveFrame(uint32_t frames, void*) {
  // Said as the game starts, so that the player knows before playing.
  if (frames == 1 && SettingsReadProblem[0]) {
    Complain(std::string(SettingsReadProblem) + "; playing with the defaults, and the file is left as it is");
  }
  if (frames == 1 && SettingsDamageNotice[0]) Complain(SettingsDamageNotice);
  if (Run.hashes) {
    std::fprintf(Run.hashes, "%u %016llx\n", frames,
                 static_cast<unsigned long long>(HashBackBuffer(GetBackBuffer())));
  }
  for (size_t i = 0; i < Run.options.screenshots.size(); ++i) {
    const ScreenshotRequest& request = Run.options.screenshots[i];
    if (request.frame != frames) continue;
    Run.shot[i] = 1;
    errno = 0;
    if (!SaveVirtualPicturePng(request.path.c_str())) {
      const int why = errno;
      OutputFailed("cannot write " + request.path + (why ? std::string(": ") + std::strerror(why) : std::string()));
    }
  }
  // The last frame: the menu's "Quit", or a quit asked for from outside (a
  // closed window, the end of the replay or of the headless run).
  const bool last = GameState == Quit || IsQuitRequested();
  if (last && !Run.options.statePath.empty() && !Run.stateWritten && !JournalFailure()[0]) WriteState(frames);
  if (FrameHook) FrameHook(frames);
}

// The headless runner's input, at every message drain: the random player's
// next move, and the close of the window once the last frame is drawn.
void HeadlessScript(uint32_t presents, void*) {
  if (Run.options.randomInput) StepRandomInput(Run.random);
  if (Run.player) Run.player(presents, Run.playerContext);
  const uint32_t frame = JournalFrames() + (JournalFrameOpen() ? 1 : 0);
  if (Run.options.frames && frame >= Run.options.frames) VirtualCloseWindow();
  // A request to end the run from outside (SIGINT, SIGTERM or SIGHUP;
  // Ctrl+C on Windows): the frame under way finishes, what was asked for
  // is written, and the run ends as a closed window ends it.
  if (TakeStopRequest()) VirtualCloseWindow();
}

// ---- Settings -----------------------------------------------------------------

// A replay starts from the recorded settings: in memory unless --settings
// names a file, so that the player's own file is never touched.
int PlaceReplaySettings() {
  const std::string& path = Run.options.settingsPath;
  if (path.empty()) {
    KeepSettingsInMemory(Run.replay.start.settings);
    return 0;
  }
  char why[512];
  if (!WriteFileAtomically(path.c_str(), Run.replay.start.settings, SaveRecordBytes, 0644, 0, why, sizeof why)) {
    Complain("cannot write the replay's settings to " + path + ": " + why);
    return NotWritten;
  }
  std::snprintf(SettingsPath, sizeof SettingsPath, "%s", path.c_str());
  return 0;
}

// A session that could not begin: nothing of it stays behind.
int Abandon(int status) {
  ResetJournal();
  if (Run.hashes) std::fclose(Run.hashes);
  AbandonAtomicFile(&Run.hashesFile);
  Run = SessionRun{};
  return status;
}

}  // namespace

int BeginSession(const LaunchOptions& options) {
  InstallJournal();
  Run = SessionRun{};
  Run.options = options;
  Run.shot.assign(options.screenshots.size(), 0);
  char error[256];

  if (!options.replayPath.empty()) {
    if (!ReadReplayFile(options.replayPath.c_str(), &Run.replay, error, sizeof error)) {
      Complain(options.replayPath + ": " + error);
      return Refused;
    }
    const int status = PlaceReplaySettings();
    if (status) return Abandon(status);
    StartPlayback(Run.replay, ApplyStart);
    if (options.frames > Run.replay.frames) {
      Complain("note: " + options.replayPath + " ends after " + std::to_string(Run.replay.frames) + " frames");
    }
  } else if (!options.settingsPath.empty()) {
    std::snprintf(SettingsPath, sizeof SettingsPath, "%s", options.settingsPath.c_str());
  } else if (options.headless) {
    // A run for tests and checks never changes the player's data.
    KeepSettingsInMemory(nullptr);
  }

  if (!options.recordPath.empty() && !StartRecording(options.recordPath.c_str(), RecordStart, error, sizeof error)) {
    Complain(error);
    return Abandon(NotWritten);
  }
  if (options.recordPath.empty() && options.replayPath.empty() && options.recordInMemory) {
    StartRecordingInMemory(RecordStart);
  }
  if (!options.hashesPath.empty()) {
    // Written as the frames come, into a new file that takes the name at
    // the end.
    char why[512];
    if (!BeginAtomicFile(&Run.hashesFile, options.hashesPath.c_str(), 0644, 0, why, sizeof why)) {
      Complain("cannot write " + options.hashesPath + ": " + why);
      return Abandon(NotWritten);
    }
    Run.hashes = OpenAtomicFileStream(&Run.hashesFile);
    if (!Run.hashes) {
      Complain("cannot write " + options.hashesPath + ": " + std::strerror(errno));
      return Abandon(NotWritten);
    }
  }
  if (options.randomInput) StartRandomInput(Run.random, options.randomSeed);
  SetJournalObserver(ObserveFrame, nullptr);
  return 0;
}

uint32_t SessionReplayFrames() {
  return Run.options.replayPath.empty() ? 0 : Run.replay.frames;
}

void SetSessionFrameHook(SessionFrameHook hook) {
  FrameHook = hook;
}

int EndSession(int status) {
  char error[256];
  const JournalMode mode = CurrentJournalMode();
  const bool failed = JournalFailure()[0] != 0;
  if (mode == JournalRecording && !FinishRecording(error, sizeof error)) {
    Complain(std::string("the recording was not written: ") + error);
    if (status == 0) status = NotWritten;
  }
  if (mode == JournalPlaying && failed) {
    Complain(Run.options.replayPath + ": " + JournalFailure());
    status = Refused;
  }
  if (Run.hashes) {
    char why[512];
    if (!CloseStreamAndCommit(&Run.hashesFile, Run.hashes, why, sizeof why)) {
      OutputFailed("cannot write " + Run.options.hashesPath + ": " + why);
    }
  }
  Run.hashes = nullptr;
  if (!failed && status == 0) {
    if (!Run.options.statePath.empty() && !Run.stateWritten) {
      OutputFailed("no state written to " + Run.options.statePath + ": the session ended before its first frame");
    }
    for (size_t i = 0; i < Run.shot.size(); ++i) {
      if (!Run.shot[i]) {
        OutputFailed("the session ended before frame " + std::to_string(Run.options.screenshots[i].frame) + "; " +
                     Run.options.screenshots[i].path + " was not written");
      }
    }
  }
  if (!Run.outputError.empty()) {
    Complain(Run.outputError);
    if (status == 0) status = NotWritten;
  }
  // The settings are written by then (the main loop's end): a save that
  // failed loses what changed, the high score included, so it is told.
  if (SettingsWriteProblem[0]) {
    Complain(SettingsWriteProblem);
    if (status == 0) status = NotWritten;
  }
  ResetJournal();
  Run = SessionRun{};
  return status;
}

int BeginNextSession(const LaunchOptions& options, int status, bool* begun) {
  EndMainLoop();
  status = EndSession(status);
  ResetGameState();
  PlatformState.pen.isDown = 0;
  const int failed = BeginSession(options);
  *begun = failed == 0;
  if (failed) return failed;
  StartMainLoop();
  return status;
}

int RunHeadless(const LaunchOptions& options, VirtualScript player, void* playerContext) {
  StartVirtualProcess(options.display);
  int status = BeginSession(options);
  if (status) return status;
  Run.player = player;
  Run.playerContext = playerContext;
  CatchStopRequests();
  SetVirtualScript(HeadlessScript, nullptr);
  status = WinMain(nullptr, nullptr, nullptr, SW_SHOW);
  SetVirtualScript(nullptr, nullptr);
  ReleaseStopRequests();
  status = EndSession(status);
  // The buffer went with WinMain's shut-down.
  BackBuffer = nullptr;
  return status;
}
