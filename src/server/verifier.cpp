/*
 * Plays a replay without a display and turns what it showed into a verdict. PlayRun checks the
 * format, writes the bytes to a file for the runner, and passes Observe along to gather frames,
 * play time and score while the game runs. JudgeRun then holds those figures against the claimed
 * run's ticket, times and score, and the first test that fails gives the reason.
 */
#include "server/verifier.h"

#include <cstdio>

#include "app/input_journal.h"
#include "app/launch_options.h"
#include "app/session_runner.h"
#include "game/items.h"
#include "game/main_loop.h"
#include "settings/settings.h"
#include "system/atomic_write.h"

namespace {

// At every message drain of the run: the frames done so far, their least
// time, and the score when "Game Over" first shows.
void Observe(uint32_t, void* context) {
  PlayedRun& run = *static_cast<PlayedRun*>(context);
  // Called in the drain that ends the frame under way: it counts.
  const uint32_t frames = JournalFrames() + (JournalFrameOpen() ? 1 : 0);
  // Catches up when several frames have passed since the last call, and adds nothing when none
  // has. Three new frames at wait 10 add 3 x 2 x 10 = 60 ms.
  while (run.frames < frames) {
    if (run.frames == 0) run.wait = SaveRecord.wait;
    ++run.frames;
    run.playMs += 2 * static_cast<int64_t>(SaveRecord.wait);
  }
  // Taken once, so nothing played after the first "Game Over" changes the score. A Score of 123 is
  // recorded as 1230 points.
  if (!run.reachedGameOver && frames > 0 && GameState == GameOver) {
    run.reachedGameOver = true;
    run.score = static_cast<int64_t>(Score) * 10;
    run.gameOverFrame = frames;
  }
  // The first failure is kept; later calls do not replace it.
  if (JournalFailure()[0] && run.refusal.empty()) run.refusal = JournalFailure();
}

std::string Seconds(int64_t ms) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f s", static_cast<double>(ms) / 1000.0);
  return text;
}

}  // namespace

PlayedRun PlayRun(const std::vector<uint8_t>& replay, const std::string& folder) {
  PlayedRun run;
  ReplayData parsed;
  char error[256] = "";
  if (!ParseReplay(replay, &parsed, error, sizeof error)) {
    run.refusal = std::string("the replay is refused: ") + error;
    return run;
  }
  // What the replay itself says, for JudgeRun to compare with the ticket of the claimed run.
  run.ranked = parsed.start.ranked;
  run.ticket = parsed.start.ticket;
  const std::string path = folder + "/run.tvr";
  char why[256] = "";
  if (!WriteFileAtomically(path.c_str(), replay.data(), replay.size(), 0600, 0, why, sizeof why)) {
    run.refusal = std::string("the server could not write the replay to play it: ") + why;
    return run;
  }
  LaunchOptions options;
  options.headless = true;
  options.replayPath = path;
  const int status = RunHeadless(options, Observe, &run);
  // Removed whatever the status was; the next run in this folder uses the same name.
  std::remove(path.c_str());
  // A reason that Observe kept says more than this general one, so it stands.
  if (status != 0 && run.refusal.empty()) run.refusal = "the replay does not play to its end";
  // Status 0 is not enough: a journal failure seen on the way also counts as not played.
  run.played = status == 0 && run.refusal.empty();
  return run;
}

RunVerdict JudgeRun(const ClaimedRun& run, const PlayedRun& played, const VerifyRules& rules) {
  RunVerdict verdict;
  verdict.build = VerifierBuild();
  // The figures are copied before the tests, so a refused run carries them as well.
  verdict.score = played.score;
  verdict.gameOverFrame = played.gameOverFrame;
  verdict.frames = played.frames;
  verdict.wait = played.wait;
  verdict.playMs = played.playMs;
  const auto refuse = [&](std::string why) {
    verdict.accepted = false;
    verdict.reason = std::move(why);
    return verdict;
  };
  if (!played.played) return refuse(played.refusal.empty() ? "the replay does not play" : played.refusal);
  if (!played.ranked || ReplayTicketIdText(played.ticket) != run.ticketId || played.ticket.draws != run.ticketDraws) {
    return refuse("the replay does not name the run's ticket");
  }
  if (!played.reachedGameOver) return refuse("the run never reaches \"Game Over\"");
  if (played.playMs > rules.mostPlayMs) return refuse("the run is longer than 2 hours of play");
  const int64_t elapsed = run.submittedAt - run.ticketIssuedAt;
  // With a margin of 1000 ms, 60000 ms of play submitted 59200 ms after the ticket passes (60200),
  // but after 58900 ms it is refused (59900).
  if (elapsed + rules.marginMs < played.playMs) {
    return refuse("submitted " + Seconds(elapsed) + " after its ticket, but its frames take at least " +
                  Seconds(played.playMs) + " to play");
  }
  // The claim is optional: a run without one skips this test.
  if (run.claimedScore && *run.claimedScore != played.score) {
    return refuse("the claimed score " + std::to_string(*run.claimedScore) + " is not the run's score " +
                  std::to_string(played.score));
  }
  verdict.accepted = true;
  return verdict;
}

std::string VerifierBuild() {
  return std::string("tavoni ") + TAVONI_VERSION + " (replay versions 1 and 2)";
}
