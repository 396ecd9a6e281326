// The program's entry: reads the command line, chooses the host and hands
// over to WinMain.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/desktop_setup.h"
#include "app/launch_options.h"
#include "app/session_runner.h"
#include "app/win_main.h"
#include "hosts/sdl/sdl_audio.h"
#include "hosts/sdl/sdl_host.h"
#include "platform/shell.h"
#include "settings/settings.h"
#include "system/command_line.h"
#include "system/gx.h"
#include "system/report.h"

namespace {

constexpr int UsageError = 2;
constexpr int DisplayGone = 1;

// The X server went away under the game: the frame under way cannot be
// finished, but the settings and the session's files still can be.
void EndWithoutDisplay() {
  ReportFailure("the connection to the display was lost; saving the settings and ending");
  SaveSettings();
  const int status = EndSession(DisplayGone);
  std::fflush(nullptr);
  std::_Exit(status ? status : DisplayGone);
}

// The user logs off or the system shuts down with the window open: the
// game ends as "Quit" ends it, before the system ends the process.
void EndWithSession() {
  SaveSettings();
  const int status = EndSession(0);
  std::fflush(nullptr);
  std::_Exit(status);
}

}  // namespace

int main(int argc, char** argv) {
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
      ShowWindow(running, SW_SHOW);
      std::fputs("tavoni is already running; its window was brought to the front\n", stderr);
      DisableInstanceLookup();
      return 0;
    }
  }

  // Before anything shows: a replay that is refused ends the program here.
  int status = BeginSession(options);
  if (status) {
    if (single) DisableInstanceLookup();
    return status;
  }
  SelectDisplayKind(options.display);
  if (!StartSdlHost(DesktopHostOptions(options), error, sizeof error)) {
    ReportFailure("%s", error);
    EndSession(1);
    return 1;
  }
  SetSdlDisplayLostHandler(EndWithoutDisplay);
  SetSdlSessionEndHandler(EndWithSession);
  StartSdlAudio();
  status = WinMain(nullptr, nullptr, nullptr, SW_SHOW);
  StopSdlAudio();
  StopSdlHost();
  if (single) DisableInstanceLookup();
  return EndSession(status);
}
