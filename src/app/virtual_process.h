// A fresh start on the virtual host, so that one process can run many
// independent sessions (headless runs, replays, tests, the soak, fuzzing).
#pragma once

#include <cstdint>

#include "system/gx.h"

// Puts the system, the shell and the game back to process start, with the
// host that useHost selects in use and its display of the given kind.
void StartFreshProcess(void (*useHost)(), DisplayKind display);

// The same with the virtual host.
void StartVirtualProcess(DisplayKind display);

// For benchmarks and tests that draw and present without WinMain: the
// buffer (BackBufferPixels, cleared) becomes the BackBuffer, and the display
// opens with its properties in the shell, as WinMain's start leaves them.
void UseBufferAndDisplay(uint16_t* buffer);
