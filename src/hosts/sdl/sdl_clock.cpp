// The desktop's clock: milliseconds of the steady clock since the host
// started, and waits that give the processor away, each ending as the
// millisecond it waits for begins, in one sleep; while a replay is watched,
// the watch's clock (watch_clock.h).
#include <chrono>
#include <thread>

#include "hosts/sdl/sdl_host_parts.h"
#include "hosts/sdl/watch_clock.h"

namespace {

using Steady = std::chrono::steady_clock;

std::chrono::nanoseconds SinceStart() {
  return Steady::now().time_since_epoch() - std::chrono::nanoseconds(Sdl.started);
}

}  // namespace

void StartSdlClock() {
  Sdl.started = std::chrono::duration_cast<std::chrono::nanoseconds>(Steady::now().time_since_epoch()).count();
}

uint32_t SdlTickCount() {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(SinceStart()).count();
  return WatchClockNow(static_cast<uint32_t>(static_cast<uint64_t>(ms) & 0xFFFFFFFFu));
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
  // Until the tick count has moved on by ms: to the start of that
  // millisecond, not ms from now, so that a frame's wait is one sleep.
  const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(SinceStart());
  const auto until = Steady::time_point(std::chrono::nanoseconds(Sdl.started)) + now + std::chrono::milliseconds(ms);
  std::this_thread::sleep_until(until);
}
