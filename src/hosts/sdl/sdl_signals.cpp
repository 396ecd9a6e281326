// Requests from outside to end the game (SIGINT, SIGTERM and SIGHUP, a
// closed terminal; the console's Ctrl+C and its close on Windows) end it as
// a closed window does: the system notes them, the pump acts.
#include "hosts/sdl/sdl_host_parts.h"
#include "system/system.h"

void CatchSdlStopSignals() {
  CatchStopRequests();
}

bool TakeSdlStopSignal() {
  return TakeStopRequest();
}
