/*
 * SIGINT, SIGTERM and SIGHUP only set a flag, which the program polls and clears; the earlier
 * actions are kept for release.
 */
#include "system/stop_requests.h"

#include <signal.h>

#include <csignal>

namespace {

volatile std::sig_atomic_t StopRequested = 0;

void OnStopSignal(int) {
  StopRequested = 1;
}

constexpr int StopSignals[] = {SIGINT, SIGTERM, SIGHUP};
struct sigaction Before[3];

}  // namespace

void CatchStopRequests() {
  struct sigaction stop = {};
  stop.sa_handler = OnStopSignal;
  sigemptyset(&stop.sa_mask);
  // Cleared before the handlers go in, so a signal during installation is kept.
  StopRequested = 0;
  for (int i = 0; i < 3; ++i) sigaction(StopSignals[i], &stop, &Before[i]);
}

void ReleaseStopRequests() {
  for (int i = 0; i < 3; ++i) sigaction(StopSignals[i], &Before[i], nullptr);
}

bool TakeStopRequest() {
  if (!StopRequested) return false;
  StopRequested = 0;
  return true;
}
