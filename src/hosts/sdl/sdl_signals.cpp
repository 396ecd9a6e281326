// SIGINT, SIGTERM and SIGHUP (a closed terminal) end the game as a closed
// window does: the handler only notes them, the pump acts.
#include <csignal>

#include "hosts/sdl/sdl_host_parts.h"

namespace {

volatile std::sig_atomic_t StopSignalled = 0;

void OnStopSignal(int) {
  StopSignalled = 1;
}

}  // namespace

void CatchSdlStopSignals() {
  std::signal(SIGINT, OnStopSignal);
  std::signal(SIGTERM, OnStopSignal);
  std::signal(SIGHUP, OnStopSignal);
}

bool TakeSdlStopSignal() {
  if (!StopSignalled) return false;
  StopSignalled = 0;
  return true;
}
