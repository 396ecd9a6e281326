// A build without the scores server's client: sessions play unranked.
#include "app/ranked_window.h"
#include "app/scores_commands.h"
#include "system/report.h"

// Keeps the callers linking: asking for ranked play only draws a message and leaves the options
// unchanged, and both commands fail with 1.
void BeginRankedWindow(const HostConfig& config, LaunchOptions* options) {
  if (config.scoresServer[0] && config.ranked) {
    ReportFailure("this build has no scores client: the session is not ranked");
  }
  (void)options;
}

void RankedWindowFrame(uint32_t) {}

// Never true, so no turn to a next ranked session comes from here.
bool RankedSessionDue() {
  return false;
}

void BeginNextRankedSession(LaunchOptions*) {}

void EndRankedWindow() {}

int SubmitFromCommandLine(const LaunchOptions&, const char*, FILE*) {
  ReportFailure("this build has no scores client");
  return 1;
}

// Nothing goes to the given stream.
int PrintScores(const LaunchOptions&, FILE*) {
  ReportFailure("this build has no scores client");
  return 1;
}
