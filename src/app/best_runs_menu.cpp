#include "app/best_runs_menu.h"

#include <cstdio>
#include <ctime>
#include <vector>

#include "app/best_runs.h"
#include "hosts/sdl/controls_card.h"
#include "system/own_program.h"
#include "system/system.h"

namespace {

struct BestRunsMenu {
  std::string folder;
  std::vector<BestRun> runs;
  int chosen = 0;
  bool shown = false;
  OwnCopy watcher = NoOwnCopy;  // the replay window last opened
};

BestRunsMenu Menu;

constexpr uint32_t KeyF2 = VK_F1 + 1;

void Show() {
  char lines[MostListLines][19];
  int count = 0;
  std::snprintf(lines[count++], 19, "%s", "Best runs");
  if (Menu.runs.empty()) std::snprintf(lines[count++], 19, "%s", "none yet");
  for (size_t i = 0; i < Menu.runs.size() && count < MostListLines - 1; ++i) {
    const time_t when = Menu.runs[i].when;
    // Only the game's thread makes the list.
    const std::tm* found = std::gmtime(&when);
    const std::tm day = found ? *found : std::tm{};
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
  if (OwnCopyRuns(&Menu.watcher)) return;  // one at a time
  Menu.watcher = StartOwnCopy({"tavoni", "--replay", run.path, "--watch"});
}

}  // namespace

void SetBestRunsFolder(const std::string& folder) {
  Menu = BestRunsMenu{};
  Menu.folder = folder;
}

bool BestRunsKey(uint32_t vk, InputView view) {
  if (Menu.folder.empty()) return false;
  OwnCopyRuns(&Menu.watcher);
  if (!Menu.shown) {
    if (vk != KeyF2 || (view != InputViewTitle && view != InputViewGameOver)) return false;
    Menu.runs = ListBestRuns(Menu.folder, stderr);
    Menu.chosen = 0;
    Show();
    return true;
  }
  switch (vk) {
    case VK_UP:
      if (Menu.chosen > 0) --Menu.chosen;
      Show();
      break;
    case VK_DOWN:
      if (Menu.chosen + 1 < static_cast<int>(Menu.runs.size())) ++Menu.chosen;
      Show();
      break;
    case VK_RETURN:
      if (!Menu.runs.empty()) Watch(Menu.runs[static_cast<size_t>(Menu.chosen)]);
      Hide();
      break;
    case VK_ESCAPE:
    case KeyF2:
      Hide();
      break;
    default:
      break;
  }
  // The list holds the keys while it is shown.
  return true;
}
