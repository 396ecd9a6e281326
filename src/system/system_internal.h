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
