// The libretro host: the machine beneath the system inside a libretro
// frontend. The frontend calls the core once a run; the core sets the clock
// to the frontend's time, feeds the input in and takes the picture straight
// from the display memory, so the host itself shows nothing and never
// sleeps.
#pragma once

#include <cstdint>

// Installs the host and its audio sink, back at their start: clock 0, no
// input delivered.
void UseLibretroHost();

// The frontend's time in milliseconds, as the game's tick count reads it.
void SetLibretroClock(uint32_t ms);
