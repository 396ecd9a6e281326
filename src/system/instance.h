// The running copy of the program, found across processes (Linux:
// system_instance_posix.cpp, Windows: system_instance_windows.cpp). Plain
// types only: the Windows side includes the real system's headers.
#pragma once

#include <cstddef>

// Makes FindWindow look for windows of className in the user's other
// processes too. The running copy holds a lock file and listens on a local
// socket, both in a folder that only the user can reach: folder, or when it
// is nullptr $XDG_RUNTIME_DIR/tavoni, else $XDG_CACHE_HOME/tavoni (by default
// ~/.cache/tavoni), which no other user can make first. The first
// lookup that finds no other copy takes the lock for this process, so two
// copies started together cannot both go on. Returns false, with the reason
// in error, when no safe folder can be had; the lookup then stays off. On
// Windows the running copy holds a named mutex of the user's session
// instead (folder, when given, keeps a test's copies apart) and hears later
// starts through a hidden window and a registered message.
bool EnableInstanceLookup(const char* className, const char* folder, char* error, size_t errorSize);
// Gives the lock and the socket up.
void DisableInstanceLookup();

// The lookup itself, for the system's own files.
enum InstanceLookupResult {
  InstanceLookupOff,      // not enabled for this class
  InstanceIsThisProcess,  // no other copy: this process holds the lock
  InstanceRunsElsewhere,  // another process holds it
};
InstanceLookupResult LookUpInstance(const char* className);
// Asks the other copy to show its window; false when it could not be told.
bool SendShowRequest();
// Requests of later starts received since the last call.
int TakeShowRequests();
// The class the lookup serves ("" while off).
const char* InstanceClassName();
