// The window's clock while a replay is watched: it runs at 1 to 8 times
// real time, stands still while the replay is paused (the host's sleep then
// keeps the window's events coming, so that the keys can start it again),
// and races while the replay is being wound on to a point, so that every
// frame's wait ends at once.
#pragma once

#include <cstdint>

void SetWatchSpeed(uint32_t times);
void SetWatchPaused(bool paused);
bool IsWatchPaused();
void SetWatchRacing(bool racing);
bool IsWatchRacing();

// The real milliseconds of a sleep of ms on the clock.
uint32_t WatchRealMs(uint32_t ms);

// The clock's reading for the real milliseconds since the host started.
uint32_t WatchClockNow(uint32_t realMs);
