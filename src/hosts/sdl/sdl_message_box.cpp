#include "hosts/sdl/sdl_message_box.h"

#include <SDL.h>

namespace {

bool HasDisplay() {
#if defined(_WIN32)
  return true;
#else
  const char* x11 = SDL_getenv("DISPLAY");
  const char* wayland = SDL_getenv("WAYLAND_DISPLAY");
  return (x11 && x11[0]) || (wayland && wayland[0]);
#endif
}

}  // namespace

bool ShowSdlMessageBox(const char* text) {
  if (!HasDisplay()) return false;
  // SDL shows the box without its video being started, and says so when
  // the display cannot be reached.
  return SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "tavoni", text, nullptr) == 0;
}
