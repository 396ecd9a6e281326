// Includes that point down, in every spelling: none is refused, and the
// file compiles against the graphics' library.
#include <cstdint>
#include "gfx/blitter.h"
# include <platform/shell.h>
  #include "system/system.h"

int32_t PlantedDown() { return ScreenWidth + static_cast<int32_t>(sizeof(PenState)); }
