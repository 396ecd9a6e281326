// A lost display: SDL reaches the X server through Xlib, whose default
// handler for a broken connection ends the process on the spot. Ours is put
// in its place, so that the game's own end comes first.
#include <dlfcn.h>
#include <unistd.h>

#include <cstring>

#include "hosts/sdl/sdl_host_parts.h"

namespace {

SdlDisplayLostHandler DisplayLost = nullptr;

// Xlib's I/O error handler: the connection to the X server is gone. Xlib
// ends the process when it returns.
int OnDisplayIoError(void*) {
  if (DisplayLost) DisplayLost();
  _exit(1);
}

}  // namespace

void WatchForDisplayLoss() {
  if (!SDL_GetCurrentVideoDriver() || std::strcmp(SDL_GetCurrentVideoDriver(), "x11") != 0) return;
  using IoErrorHandler = int (*)(void*);
  using SetIoErrorHandler = IoErrorHandler (*)(IoErrorHandler);
  void* xlib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
  void* set = xlib ? dlsym(xlib, "XSetIOErrorHandler") : dlsym(RTLD_DEFAULT, "XSetIOErrorHandler");
  if (set) reinterpret_cast<SetIoErrorHandler>(set)(OnDisplayIoError);
  if (xlib) dlclose(xlib);
}

void SetSdlDisplayLostHandler(SdlDisplayLostHandler handler) {
  DisplayLost = handler;
}
