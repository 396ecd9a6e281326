// Requests from outside the program to end it: on Linux SIGINT, SIGTERM and
// SIGHUP (a closed terminal); on Windows the console's Ctrl+C and
// Ctrl+Break, and its window closed, the user logging off or the system
// shutting down. While they are caught, a request ends nothing by itself: the
// program sees it in TakeStopRequest and ends as "Quit" does. Plain types
// only (stop_requests_posix.cpp, stop_requests_windows.cpp).
#pragma once

// From now on requests are caught; ReleaseStopRequests puts back what was
// there before.
void CatchStopRequests();
void ReleaseStopRequests();
// True once for the requests that arrived since the last call.
bool TakeStopRequest();
