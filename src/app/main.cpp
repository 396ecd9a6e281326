// The program's entry: reads the command line, chooses the host and hands
// over to WinMain.
#include <cstdio>

#include "app/desktop_setup.h"
#include "app/launch_options.h"
#include "app/session_runner.h"
#include "app/win_main.h"
#include "hosts/sdl/sdl_audio.h"
#include "hosts/sdl/sdl_host.h"
#include "platform/shell.h"
#include "system/gx.h"
#include "system/report.h"

namespace {

constexpr int UsageError = 2;

}  // namespace

int main(int argc, char** argv) {
  LaunchOptions options;
  std::string why;
  switch (ParseLaunchOptions(argc, argv, &options, &why)) {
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

  // Before anything shows: a replay that is refused ends the program here.
  int status = BeginSession(options);
  if (status) return status;

  // Only one copy runs: a later start finds this one through a lock and a
  // socket in a folder of the user's own. A replay being watched keeps to
  // a settings file of its own and does not count.
  char error[256];
  const bool single = options.replayPath.empty();
  if (single && !EnableInstanceLookup(WindowClassName, nullptr, error, sizeof error)) {
    ReportFailure("%s; not checking for a copy that runs already", error);
  }
  // A later start hands over to the running copy, and says so.
  if (single) {
    HWND running = FindWindow(WindowClassName, nullptr);
    if (running) {
      ShowWindow(running, SW_SHOW);
      std::fputs("tavoni is already running; its window was brought to the front\n", stderr);
      DisableInstanceLookup();
      return EndSession(0);
    }
  }
  SelectDisplayKind(options.display);
  if (!StartSdlHost(DesktopHostOptions(options), error, sizeof error)) {
    ReportFailure("%s", error);
    EndSession(1);
    return 1;
  }
  StartSdlAudio();
  status = WinMain(nullptr, nullptr, nullptr, SW_SHOW);
  StopSdlAudio();
  StopSdlHost();
  if (single) DisableInstanceLookup();
  return EndSession(status);
}
