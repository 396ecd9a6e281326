#include "system/stop_requests.h"

#include <windows.h>

namespace {

volatile LONG StopRequested = 0;

// Runs on a thread of the system's. Ctrl+C and Ctrl+Break are answered at
// once; for a closed console, a log-off or a shut-down the process ends as
// soon as this returns, so it waits while the main thread saves and ends
// the program (the system gives it a few seconds).
BOOL WINAPI OnConsoleEvent(DWORD event) {
  InterlockedExchange(&StopRequested, 1);
  if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT) Sleep(10000);
  return TRUE;
}

}  // namespace

void CatchStopRequests() {
  InterlockedExchange(&StopRequested, 0);
  SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

void ReleaseStopRequests() {
  SetConsoleCtrlHandler(OnConsoleEvent, FALSE);
}

bool TakeStopRequest() {
  return InterlockedExchange(&StopRequested, 0) != 0;
}
