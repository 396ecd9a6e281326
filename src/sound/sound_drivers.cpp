// Every output driver and module loader the library has, for the programs
// that want the library's own choices beside the game's output (the
// desktop game). Kept apart so that a program that does not name it (the
// libretro core) links none of the drivers' system libraries.
#include <mikmod.h>

#include "sound/sound.h"

void RegisterAllSoundDrivers() {
  MikMod_RegisterAllDrivers();
  MikMod_RegisterAllLoaders();
}
