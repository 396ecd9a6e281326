#include "hosts/sdl/watch_clock.h"

namespace {

// A race moves the clock on this much at each reading: more than any
// frame's wait.
constexpr uint32_t RaceStep = 1000;

struct WatchClockState {
  uint32_t speed = 1;
  bool paused = false;
  bool racing = false;
  // The clock's reading at the last change, and the real time of it.
  uint32_t base = 0;
  uint32_t realAtBase = 0;
  uint32_t lastReal = 0;
};

WatchClockState Clock;

// Starts a new stretch at the clock's present reading.
void Rebase() {
  Clock.base = WatchClockNow(Clock.lastReal);
  Clock.realAtBase = Clock.lastReal;
}

}  // namespace

void SetWatchSpeed(uint32_t times) {
  Rebase();
  Clock.speed = times < 1 ? 1 : times > 8 ? 8 : times;
}

void SetWatchPaused(bool paused) {
  Rebase();
  Clock.paused = paused;
}

bool IsWatchPaused() {
  return Clock.paused;
}

void SetWatchRacing(bool racing) {
  Rebase();
  Clock.racing = racing;
}

bool IsWatchRacing() {
  return Clock.racing;
}

uint32_t WatchRealMs(uint32_t ms) {
  return ms / Clock.speed;
}

uint32_t WatchClockNow(uint32_t realMs) {
  Clock.lastReal = realMs;
  if (Clock.racing) {
    Clock.base += RaceStep;
    Clock.realAtBase = realMs;
    return Clock.base;
  }
  if (Clock.paused) {
    Clock.realAtBase = realMs;
    return Clock.base;
  }
  return Clock.base + (realMs - Clock.realAtBase) * Clock.speed;
}
