// The desktop host's window system on Linux: SDL over X11 (or Wayland).
#include "hosts/sdl/window_system.h"

#include <dlfcn.h>

#include <cstdlib>
#include <cstring>

namespace {

void (*DisplayLost)() = nullptr;

// Xlib's I/O error handler: the connection to the X server is gone. Xlib
// ends the process when it returns, so the game's own end comes first.
int OnDisplayIoError(void*) {
  if (DisplayLost) DisplayLost();
  std::_Exit(1);
}

}  // namespace

// SDL reaches the X server through Xlib, whose default handler for a broken
// connection ends the process on the spot. Ours is put in its place.
void WatchDisplayLoss(void (*onLost)()) {
  DisplayLost = onLost;
  if (!SDL_GetCurrentVideoDriver() || std::strcmp(SDL_GetCurrentVideoDriver(), "x11") != 0) return;
  using IoErrorHandler = int (*)(void*);
  using SetIoErrorHandler = IoErrorHandler (*)(IoErrorHandler);
  void* xlib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
  void* set = xlib ? dlsym(xlib, "XSetIOErrorHandler") : dlsym(RTLD_DEFAULT, "XSetIOErrorHandler");
  if (set) reinterpret_cast<SetIoErrorHandler>(set)(OnDisplayIoError);
  if (xlib) dlclose(xlib);
}

void WatchSessionEnd(SDL_Window*, void (*)()) {
  // The session's end comes as SIGTERM or SIGHUP.
}

const char* PreferredRenderDriver() {
  return nullptr;
}

bool RendererAdapterIsSoftware(SDL_Renderer*) {
  return false;
}
