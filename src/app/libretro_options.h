// The libretro core's options, as the frontend shows them in its menu: the
// handheld's display the picture is shown as, the frame delay and the sound
// switch.
#pragma once

#include <libretro.h>

// The options' values as the frontend holds them; -1 where it gave none.
struct LibretroOptionValues {
  int display;  // a DisplayKind
  int wait;     // 1..30
  int soundOn;  // 0 or 1
};

// Tells the frontend the options, their values and their defaults.
void DeclareLibretroOptions(retro_environment_t environment);

// The values the frontend holds now.
LibretroOptionValues ReadLibretroOptions(retro_environment_t environment);
