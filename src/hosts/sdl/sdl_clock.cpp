// The desktop's clock: milliseconds of SDL's monotonic clock since the host
// started, and waits that give the processor away.
#include <chrono>
#include <thread>

#include "hosts/sdl/sdl_host_parts.h"

void StartSdlClock() {
  Sdl.started = SDL_GetTicks64();
}

uint32_t SdlTickCount() {
  return static_cast<uint32_t>((SDL_GetTicks64() - Sdl.started) & 0xFFFFFFFFu);
}

void SdlSleep(uint32_t ms) {
  if (ms == 0) {
    // Give the processor away without waiting a whole tick.
    std::this_thread::sleep_for(std::chrono::microseconds(50));
    return;
  }
  SDL_Delay(ms);
}
