// The desktop's clock: milliseconds of SDL's monotonic clock since the host
// started, and waits that give the processor away; while a replay is
// watched, the watch's clock (watch_clock.h).
#include <chrono>
#include <thread>

#include "hosts/sdl/sdl_host_parts.h"
#include "hosts/sdl/watch_clock.h"

void StartSdlClock() {
  Sdl.started = SDL_GetTicks64();
}

uint32_t SdlTickCount() {
  return WatchClockNow(static_cast<uint32_t>((SDL_GetTicks64() - Sdl.started) & 0xFFFFFFFFu));
}

void SdlSleep(uint32_t ms) {
  if (IsWatchRacing()) return;
  if (IsWatchPaused()) {
    // The clock stands: the window's events keep coming meanwhile.
    SDL_Delay(10);
    SdlPump();
    return;
  }
  ms = WatchRealMs(ms);
  if (ms == 0) {
    // Give the processor away without waiting a whole tick.
    std::this_thread::sleep_for(std::chrono::microseconds(50));
    return;
  }
  SDL_Delay(ms);
}
