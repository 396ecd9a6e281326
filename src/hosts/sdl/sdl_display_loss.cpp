// A lost display: SDL reaches the X server through Xlib, whose default
// handler for a broken connection ends the process on the spot. Ours is put
// in its place, so that the game's own end comes first.
//
// Xlib's default handler for an error the server answers a request with
// ends the process too. A window named in a request may be gone by the
// time the server reads it (a drag's source closed while SDL answers it, a
// window of another program the window manager was slow to report): that
// error is passed over, the others go on to the handler SDL put in place.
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

// Xlib's XErrorEvent, whose header SDL's build does not need.
struct XlibError {
  int type;
  void* display;
  unsigned long resourceId;
  unsigned long serial;
  unsigned char errorCode;
  unsigned char requestCode;
  unsigned char minorCode;
};
using ErrorHandler = int (*)(void*, XlibError*);
constexpr unsigned char BadWindow = 3;

ErrorHandler ErrorsBefore = nullptr;

int OnDisplayError(void* display, XlibError* error) {
  if (error->errorCode == BadWindow) return 0;
  return ErrorsBefore ? ErrorsBefore(display, error) : 0;
}

void* Xlib(const char* name) {
  void* xlib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
  void* found = xlib ? dlsym(xlib, name) : dlsym(RTLD_DEFAULT, name);
  if (xlib) dlclose(xlib);
  return found;
}

}  // namespace

void WatchForDisplayLoss() {
  if (!SDL_GetCurrentVideoDriver() || std::strcmp(SDL_GetCurrentVideoDriver(), "x11") != 0) return;
  using IoErrorHandler = int (*)(void*);
  using SetIoErrorHandler = IoErrorHandler (*)(IoErrorHandler);
  using SetErrorHandler = ErrorHandler (*)(ErrorHandler);
  if (void* set = Xlib("XSetIOErrorHandler")) reinterpret_cast<SetIoErrorHandler>(set)(OnDisplayIoError);
  if (void* set = Xlib("XSetErrorHandler")) {
    const ErrorHandler before = reinterpret_cast<SetErrorHandler>(set)(OnDisplayError);
    // Opened a second time, the display keeps the first handler's chain.
    if (before != OnDisplayError) ErrorsBefore = before;
  }
}

void SetSdlDisplayLostHandler(SdlDisplayLostHandler handler) {
  DisplayLost = handler;
}
