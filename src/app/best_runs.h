// The player's own ten best runs, kept as replays in the program's data
// folder (best/, beside the 44-byte settings file, which keeps its one
// high score as ever): every session records itself in memory, and a run
// whose score enters the ten is written at its "Game Over", atomically,
// named after its score and time (run-SCORE-TIME.tvr). A file that does
// not read as a whole replay is skipped and said, never fatal.
#pragma once

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

constexpr size_t MostBestRuns = 10;

struct BestRun {
  std::string path;
  int64_t score = 0;  // in points
  time_t when = 0;
};

// The best runs in folder, best first (equal scores: the earlier first).
// Damaged files are left where they are and named on report.
std::vector<BestRun> ListBestRuns(const std::string& folder, FILE* report);

// Keeps the replay when its score enters the ten (written atomically), and
// removes what falls out. True when it was kept; false when it did not
// enter, or could not be written (why says so then).
bool KeepBestRun(const std::string& folder, const std::vector<uint8_t>& replay, int64_t score, time_t when,
                 std::string* why);

// The window's session: keeps its runs among the best from now on
// (folder: the best/ folder; "" keeps none).
void StartKeepingBestRuns(const std::string& folder);
// At the end of every frame: a run that has just reached "Game Over" is
// kept when it enters the ten (written by a thread of its own).
void BestRunsFrame(uint32_t frames);
// Waits for a write under way and stops keeping runs.
void EndKeepingBestRuns();
