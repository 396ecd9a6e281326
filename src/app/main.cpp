// The program's entry: reads the command line, chooses the host and hands
// over to WinMain.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/best_runs.h"
#include "app/best_runs_menu.h"
#include "app/desktop_setup.h"
#include "app/launch_options.h"
#include "app/player_files.h"
#include "app/ranked_window.h"
#include "app/replay_watch.h"
#include "app/scores_commands.h"
#include "app/session_runner.h"
#include "app/win_main.h"
#include "game/main_loop.h"
#include "hosts/sdl/sdl_audio.h"
#include "hosts/sdl/sdl_host.h"
#include "hosts/sdl/window_memory.h"
#include "platform/shell.h"
#include "settings/settings.h"
#include "system/command_line.h"
#include "sound/sound.h"
#include "system/gx.h"
#include "system/report.h"

namespace {

constexpr int UsageError = 2;
constexpr int DisplayGone = 1;
constexpr int NotWritten = 1;

// The window's options, kept for the write-back when the display is lost.
SdlHostOptions DesktopHost;

// The X server went away under the game: the frame under way cannot be
// finished, but the settings and the session's files still can be.
void EndWithoutDisplay() {
  ReportFailure("the connection to the display was lost; saving the settings and ending");
  SaveSettings();
  WriteWindowMemory(DesktopHost.config, DesktopHost.configPath);
  const int status = EndSession(DisplayGone);
  std::fflush(nullptr);
  std::_Exit(status ? status : DisplayGone);
}

// The user logs off or the system shuts down with the window open: the
// game ends as "Quit" ends it, before the system ends the process.
void EndWithSession() {
  SaveSettings();
  WriteWindowMemory(DesktopHost.config, DesktopHost.configPath);
  // The session's end says what could not be written, as the end of a run
  // does.
  const int status = EndSession(WindowMemoryProblem()[0] ? NotWritten : 0);
  std::fflush(nullptr);
  std::_Exit(status);
}

// What the window does at the end of every frame: the ranked run and the
// best runs.
void WindowFrame(uint32_t frames) {
  RankedWindowFrame(frames);
  BestRunsFrame(frames);
  ReplayWatchFrame(frames);
}

// The window's sessions, in one window: one in an unranked window; in a
// ranked one, a session per run, each begun back on the title after the
// run before. The outputs the command line names (a recording, hashes, a
// state, pictures) are the first session's.
int PlayWindowSessions(LaunchOptions options) {
  int status = 0;
  if (!StartWinMain(nullptr, SW_SHOW, &status)) return status;
  StartMainLoop();
  while (MainLoopFrame(WithFrameWait)) {
    if (!RankedSessionDue()) continue;
    options.recordPath.clear();
    options.hashesPath.clear();
    options.statePath.clear();
    options.screenshots.clear();
    BeginNextRankedSession(&options);
    bool begun = false;
    const int ended = BeginNextSession(options, status, &begun);
    if (!begun) {
      EndWinMain();
      return ended;
    }
    status = ended;
  }
  EndMainLoop();
  EndWinMain();
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  // The desktop game offers the library every driver it has, behind its
  // own.
  RegisterSoundDrivers = RegisterAllSoundDrivers;
  UseStartingTerminal();
  std::vector<std::string> arguments = ProgramArguments(argc, argv);
  std::vector<char*> pointers;
  for (std::string& argument : arguments) pointers.push_back(&argument[0]);
  pointers.push_back(nullptr);
  LaunchOptions options;
  std::string why;
  switch (ParseLaunchOptions(static_cast<int>(arguments.size()), pointers.data(), &options, &why)) {
    case LaunchHelp:
      PrintUsage(stdout);
      return 0;
    case LaunchVersion:
      std::printf("tavoni %s\n", TAVONI_VERSION);
      return 0;
    case LaunchBadUsage:
      ReportFailure("%s", why.c_str());
      std::fputs("Try 'tavoni --help' for more.\n", stderr);
      return UsageError;
    case LaunchRun:
      break;
  }

  if (options.headless) return RunHeadless(options);
  if (!options.submitPath.empty() || !options.scoresAddress.empty()) {
    HostConfig config = DefaultHostConfig();
    const std::string path = options.configPath.empty() ? DefaultHostConfigPath() : options.configPath;
    if (!path.empty()) ReadHostConfig(path, &config, stderr);
    return options.scoresAddress.empty() ? SubmitFromCommandLine(options, config.playerName, stdout)
                                         : PrintScores(options, stdout);
  }

  // Only one copy runs: a later start finds this one through a lock and a
  // socket in a folder of the user's own. A replay being watched keeps its
  // settings to itself and does not count. The hand-over is decided before
  // the session opens anything, so that a second start with the same
  // --record, --state or --hashes touches none of the first copy's files.
  char error[256];
  const bool single = options.replayPath.empty();
  if (single) {
    if (!EnableInstanceLookup(WindowClassName, nullptr, error, sizeof error)) {
      ReportFailure("%s; not checking for a copy that runs already", error);
    }
    const HWND running = FindWindow(WindowClassName, nullptr);
    if (running) {
      // Said only when the running copy has answered: a stopped or hung
      // copy brings nothing to the front.
      const bool answered = ShowWindow(running, SW_SHOW) != 0;
      std::fputs(answered ? "tavoni is already running; its window was brought to the front\n"
                          : "tavoni is already running but does not answer\n",
                 stderr);
      DisableInstanceLookup();
      return answered ? 0 : 1;
    }
  }

  // A ranked session takes its ticket before its first frame.
  DesktopHost = DesktopHostOptions(options);
  BeginRankedWindow(DesktopHost.config, &options);
  // Before anything shows: a replay that is refused ends the program here.
  int status = BeginSession(options);
  if (status) {
    EndRankedWindow();
    if (single) DisableInstanceLookup();
    return status;
  }
  // A replay watched is no run of the player's.
  const std::string dataFolder = options.replayPath.empty() ? PlayerDataFolder() : std::string();
  StartKeepingBestRuns(dataFolder.empty() ? std::string() : dataFolder + "/best");
  SetBestRunsFolder(dataFolder.empty() ? std::string() : dataFolder + "/best");
  if (!options.replayPath.empty()) StartReplayWatch(SessionReplayFrames());
  SetSessionFrameHook(WindowFrame);
  SelectDisplayKind(options.display);
  if (!StartSdlHost(DesktopHost, error, sizeof error)) {
    ReportFailure("%s", error);
    EndSession(1);
    EndRankedWindow();
    return 1;
  }
  SetSdlDisplayLostHandler(EndWithoutDisplay);
  SetSdlSessionEndHandler(EndWithSession);
  StartSdlAudio();
  status = PlayWindowSessions(options);
  StopSdlAudio();
  StopSdlHost();
  if (single) DisableInstanceLookup();
  // The window's configuration is written as the window closes; a write
  // that failed is told there, and ends the program as a failed save does.
  if (WindowMemoryProblem()[0] && status == 0) status = NotWritten;
  status = EndSession(status);
  EndReplayWatch();
  EndKeepingBestRuns();
  EndRankedWindow();
  return status;
}
