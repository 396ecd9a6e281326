// State of the system layer shared between its files. Not for the game.
#pragma once

#include <cstdint>

#include "system/system.h"

struct KeyStateTable {
  uint8_t down[256];
  uint8_t pressedSinceQuery[256];
};
extern KeyStateTable KeyStates;
void ResetKeyStates();

void ResetWindows();
void ResetFileFaults();
void ResetMemoryFaults();
void ResetSystemTrace();

// The lookup of the running copy (system_instance.cpp).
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
