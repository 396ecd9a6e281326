// The desktop's clock: milliseconds of the monotonic clock since the host
// started, and waits that give the processor away.
#include "hosts/sdl/sdl_host_parts.h"

void StartSdlClock() {
  clock_gettime(CLOCK_MONOTONIC, &Sdl.started);
}

uint32_t SdlTickCount() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  const int64_t ms = (now.tv_sec - Sdl.started.tv_sec) * 1000 + (now.tv_nsec - Sdl.started.tv_nsec) / 1000000;
  return static_cast<uint32_t>(ms);
}

void SdlSleep(uint32_t ms) {
  if (ms == 0) {
    // Give the processor away without waiting a whole tick.
    timespec pause = {0, 50000};
    nanosleep(&pause, nullptr);
    return;
  }
  SDL_Delay(ms);
}
