// The desktop host: a real window through SDL2, its keyboard and mouse, and
// the wall clock.
#pragma once

#include <cstddef>

struct SdlHostOptions {
  int scale;        // 0: the largest whole factor that fits the screen
  bool fullscreen;
};

// Opens the window and installs the host. On failure writes why into error
// and returns false.
bool StartSdlHost(const SdlHostOptions& options, char* error, size_t errorSize);
void StopSdlHost();
