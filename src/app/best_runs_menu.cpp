#include "app/best_runs_menu.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <ctime>
#include <vector>

#include "app/best_runs.h"
#include "hosts/sdl/controls_card.h"

extern char** environ;

namespace {

struct BestRunsMenu {
  std::string folder;
  std::vector<BestRun> runs;
  int chosen = 0;
  bool shown = false;
  pid_t watcher = -1;  // the replay window last opened
};

BestRunsMenu Menu;

void Show() {
  char lines[MostListLines][19];
  int count = 0;
  std::snprintf(lines[count++], 19, "%s", "Best runs");
  if (Menu.runs.empty()) std::snprintf(lines[count++], 19, "%s", "none yet");
  for (size_t i = 0; i < Menu.runs.size() && count < MostListLines - 1; ++i) {
    std::tm day = {};
    const time_t when = Menu.runs[i].when;
    gmtime_r(&when, &day);
    std::snprintf(lines[count++], 19, "%c%-8lld %02d-%02d", static_cast<int>(i) == Menu.chosen ? '>' : ' ',
                  static_cast<long long>(Menu.runs[i].score), day.tm_mon + 1, day.tm_mday);
  }
  std::snprintf(lines[count++], 19, "%s", Menu.runs.empty() ? "Esc: back" : "Return: watch");
  ShowList(lines, count);
  Menu.shown = true;
}

void Hide() {
  HideList();
  Menu.shown = false;
}

// The replay in a window of its own; the one opened before is let go of
// once it has ended.
void Watch(const BestRun& run) {
  if (Menu.watcher > 0 && waitpid(Menu.watcher, nullptr, WNOHANG) == 0) return;  // one at a time
  std::string program = "/proc/self/exe";
  std::vector<std::string> args = {"tavoni", "--replay", run.path, "--watch"};
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(&arg[0]);
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) == 0) Menu.watcher = pid;
}

}  // namespace

void SetBestRunsFolder(const std::string& folder) {
  Menu = BestRunsMenu{};
  Menu.folder = folder;
}

bool BestRunsKey(const SDL_Keysym& key, SdlGameView view) {
  if (Menu.folder.empty()) return false;
  if (Menu.watcher > 0 && waitpid(Menu.watcher, nullptr, WNOHANG) != 0) Menu.watcher = -1;
  if (!Menu.shown) {
    if (key.scancode != SDL_SCANCODE_F2 || (view != SdlViewTitle && view != SdlViewGameOver)) return false;
    Menu.runs = ListBestRuns(Menu.folder, stderr);
    Menu.chosen = 0;
    Show();
    return true;
  }
  switch (key.scancode) {
    case SDL_SCANCODE_UP:
      if (Menu.chosen > 0) --Menu.chosen;
      Show();
      break;
    case SDL_SCANCODE_DOWN:
      if (Menu.chosen + 1 < static_cast<int>(Menu.runs.size())) ++Menu.chosen;
      Show();
      break;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER:
      if (!Menu.runs.empty()) Watch(Menu.runs[static_cast<size_t>(Menu.chosen)]);
      Hide();
      break;
    case SDL_SCANCODE_ESCAPE:
    case SDL_SCANCODE_F2:
      Hide();
      break;
    default:
      break;
  }
  // The list holds the keys while it is shown.
  return true;
}
