// A build whose window cannot start a second window of its own (Windows,
// for now): the best runs are still kept at "Game Over", but F2 lists none.
#include "app/best_runs_menu.h"

void SetBestRunsFolder(const std::string&) {}

bool BestRunsKey(uint32_t, InputView) {
  return false;
}
