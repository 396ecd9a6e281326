/*
 * Runs the two scores commands from start to end on the calling thread, blocking while the server
 * answers. Submitting checks the address and the replay first, then registers the player's name,
 * sends the run and waits for the verdict, each step needing the one before. Failures on the way
 * to sending go to ReportFailure, while the fate of the run itself is printed to out.
 */
#include "app/scores_commands.h"

#include <atomic>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/player_files.h"
#include "app/replay_format.h"
#include "app/scores_client.h"
#include "system/report.h"

namespace {

constexpr int TimeoutMs = 10000;
constexpr int VerdictWaitMs = 120000;
// Against the wait of 120000 ms this makes some 400 polls at most.
constexpr int VerdictPollMs = 300;
constexpr size_t TopRows = 20;

}  // namespace

int SubmitFromCommandLine(const LaunchOptions& options, const char* name, FILE* out) {
  const std::string& server = options.serverAddress;
  std::string why;
  // The comma operator reports the failure and then returns the exit status.
  if (!CheckScoresAddress(server, &why)) return ReportFailure("--server: %s", why.c_str()), 2;
  ReplayData replay;
  char error[256] = "";
  if (!ReadReplayFile(options.submitPath.c_str(), &replay, error, sizeof error)) {
    ReportFailure("%s: %s", options.submitPath.c_str(), error);
    return 2;
  }
  // Checked before the key is loaded and before anything is sent, so an unranked replay costs no
  // request.
  if (!replay.start.ranked) {
    ReportFailure("%s is no ranked run: it was recorded without a ticket (--ticket)", options.submitPath.c_str());
    return 2;
  }
  std::string key;
  const std::string folder = PlayerDataFolder();
  if (folder.empty()) return ReportFailure("the data folder cannot be told (set HOME or XDG_DATA_HOME)"), 1;
  if (!LoadOrMakePlayerKey(folder, &key, &why)) return ReportFailure("%s", why.c_str()), 1;
  const std::string player = PlayerName(name);
  ScoresCall call = RegisterPlayer(server, key, player, TimeoutMs);
  if (call.outcome != ScoresDone) return ReportFailure("the name '%s': %s", player.c_str(), call.why.c_str()), 1;
  int64_t run = 0;
  call = SubmitRun(server, key, replay.bytes, TimeoutMs, &run);
  if (call.outcome != ScoresDone) {
    std::fprintf(out, "refused: %s\n", call.why.c_str());
    return 1;
  }
  RunVerdict verdict;
  // Nothing sets this flag, so the wait ends by a verdict, a failed read or the time limit.
  const std::atomic<bool> stop{false};
  call = AwaitVerdict(server, run, VerdictWaitMs, VerdictPollMs, &stop, &verdict);
  // The run has already been taken by the server here, so its id is printed along with the reason.
  if (call.outcome != ScoresDone) {
    std::fprintf(out, "sent as run %lld; no verdict yet: %s\n", static_cast<long long>(run), call.why.c_str());
    return 1;
  }
  if (verdict.status == "refused") {
    std::fprintf(out, "refused: %s\n", verdict.reason.c_str());
    return 1;
  }
  std::fprintf(out, "accepted: %s points as %s (run %lld)", GroupedNumber(verdict.score).c_str(), player.c_str(),
               static_cast<long long>(run));
  Standing standing;
  // The standing is an extra: if it cannot be read, or there is no rank this week, the line ends
  // without it and the exit status is still 0.
  if (ReadWeekStanding(server, key, TimeoutMs, &standing).outcome == ScoresDone && standing.rank > 0) {
    std::fprintf(out, ", #%s of %s this week", GroupedNumber(standing.rank).c_str(),
                 GroupedNumber(standing.of).c_str());
  }
  std::fputc('\n', out);
  return 0;
}

int PrintScores(const LaunchOptions& options, FILE* out) {
  std::string why;
  if (!CheckScoresAddress(options.scoresAddress, &why)) return ReportFailure("--scores: %s", why.c_str()), 2;
  std::vector<TableRow> rows;
  const ScoresCall call = ReadTable(options.scoresAddress, "all-time", TimeoutMs, &rows);
  if (call.outcome != ScoresDone) return ReportFailure("no table: %s", call.why.c_str()), 1;
  if (rows.empty()) std::fputs("No runs yet.\n", out);
  for (size_t i = 0; i < rows.size() && i < TopRows; ++i) {
    // Names are padded to 16 columns but not cut, so a longer one pushes the score to the right.
    // The date is cut to its first 10 characters.
    std::fprintf(out, "%4lld  %-16s %11s  %.10s\n", static_cast<long long>(rows[i].rank), rows[i].name.c_str(),
                 GroupedNumber(rows[i].score).c_str(), rows[i].date.c_str());
  }
  return 0;
}
