/*
 * Keeps a folder of the highest-scoring recorded runs with the file names as its index: score and
 * time are read back out of each name, and the file is opened to see that it still reads as a
 * replay. A frame hook notices the change into game over, takes the recording so far and hands it
 * to a writer thread, which lists the folder, decides whether the run enters, writes it and
 * deletes what drops out. Keeper holds what lasts between frames; the writer works on copies and
 * does not touch it.
 */
#include "app/best_runs.h"

#include <algorithm>
#include <thread>
#include <utility>

#include "app/input_journal.h"
#include "app/replay_format.h"
#include "game/items.h"
#include "game/main_loop.h"
#include "system/atomic_write.h"
#include "system/native_files.h"
#include "system/report.h"

namespace {

struct BestKeeper {
  std::string folder;
  bool wasOver = false;
  // The write of the last run kept, off the game's thread: a flush to the
  // disk never holds up a frame.
  std::thread writer;
};

BestKeeper Keeper;

bool NameOf(const char* name, int64_t* score, time_t* when) {
  long long points = 0;
  long long seconds = 0;
  char tail[8] = "";
  // All three conversions must succeed and the ending must be exactly tvr: run-1200-1700000000.tvr
  // passes, while run-1200-1700000000.tvr.x leaves tvr.x in tail and is refused. The width 7
  // leaves room for the terminator.
  if (std::sscanf(name, "run-%lld-%lld.%7s", &points, &seconds, tail) != 3 || std::string(tail) != "tvr") return false;
  if (points < 0) return false;
  *score = points;
  *when = static_cast<time_t>(seconds);
  return true;
}

bool Better(const BestRun& a, const BestRun& b) {
  return a.score != b.score ? a.score > b.score : a.when < b.when;
}

}  // namespace

std::vector<BestRun> ListBestRuns(const std::string& folder, FILE* report) {
  std::vector<BestRun> runs;
  std::vector<std::string> names;
  if (!NativeFolderNames(folder.c_str(), &names)) return runs;
  for (const std::string& name : names) {
    BestRun run;
    if (!NameOf(name.c_str(), &run.score, &run.when)) continue;
    run.path = folder + "/" + name;
    ReplayData replay;
    char error[256] = "";
    if (!ReadReplayFile(run.path.c_str(), &replay, error, sizeof error)) {
      if (report) std::fprintf(report, "tavoni: %s is skipped: %s\n", run.path.c_str(), error);
      continue;
    }
    runs.push_back(run);
  }
  std::sort(runs.begin(), runs.end(), Better);
  return runs;
}

bool KeepBestRun(const std::string& folder, const std::vector<uint8_t>& replay, int64_t score, time_t when,
                 std::string* why) {
  std::vector<BestRun> runs = ListBestRuns(folder, nullptr);
  BestRun run;
  run.score = score;
  run.when = when;
  // With ten runs kept, index 9 is the weakest, and a later run of equal score does not beat it.
  // why stays untouched here, which tells the caller that nothing failed.
  if (runs.size() >= MostBestRuns && !Better(run, runs[MostBestRuns - 1])) return false;
  run.path = folder + "/run-" + std::to_string(score) + "-" + std::to_string(static_cast<long long>(when)) + ".tvr";
  char reason[512] = "";
  if (!WriteFileAtomically(run.path.c_str(), replay.data(), replay.size(), 0644, AtomicMakeFolders, reason,
                           sizeof reason)) {
    *why = "cannot write " + run.path + ": " + reason;
    return false;
  }
  runs.push_back(run);
  std::sort(runs.begin(), runs.end(), Better);
  // Deleted only after the new file is written, so a failed write costs no older run.
  for (size_t i = MostBestRuns; i < runs.size(); ++i) NativeDelete(runs[i].path.c_str());
  return true;
}

void StartKeepingBestRuns(const std::string& folder) {
  EndKeepingBestRuns();
  Keeper.folder = folder;
  Keeper.wasOver = false;
  // Said at the start: a damaged file is skipped from then on.
  if (!folder.empty()) ListBestRuns(folder, stderr);
}

void BestRunsFrame(uint32_t) {
  if (Keeper.folder.empty()) return;
  const bool over = GameState == GameOver;
  // Only the frame that enters game over counts; without wasOver the run would be kept again on
  // every frame that state lasts.
  if (over && !Keeper.wasOver) {
    std::vector<uint8_t> replay = JournalRecordingSoFar();
    // The run before is written long since (a run lasts far longer).
    if (Keeper.writer.joinable()) Keeper.writer.join();
    if (!replay.empty()) {
      const int64_t score = static_cast<int64_t>(Score) * 10;
      // The join above must come first: assigning over a joinable std::thread ends the program.
      Keeper.writer = std::thread(
          [](std::string folder, std::vector<uint8_t> bytes, int64_t points, time_t when) {
            std::string why;
            if (!KeepBestRun(folder, bytes, points, when, &why) && !why.empty()) {
              ReportFailure("the run is not kept among the best: %s", why.c_str());
            }
          },
          Keeper.folder, std::move(replay), score, std::time(nullptr));
    }
  }
  Keeper.wasOver = over;
}

void EndKeepingBestRuns() {
  if (Keeper.writer.joinable()) Keeper.writer.join();
  Keeper.folder.clear();
}
