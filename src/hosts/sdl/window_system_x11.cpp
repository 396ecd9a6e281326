// The desktop host's window system on Linux: SDL over X11 (or Wayland).
// A lost X server is sdl_display_loss.cpp's.
#include "hosts/sdl/sdl_host.h"
#include "hosts/sdl/window_system.h"

void SetSdlSessionEndHandler(SdlDisplayLostHandler) {
  // The session's end comes as SIGTERM or SIGHUP.
}

void WatchSessionEnd(SDL_Window*) {}

const char* PreferredRenderDriver() {
  return nullptr;
}

bool RendererAdapterIsSoftware(SDL_Renderer*) {
  return false;
}
