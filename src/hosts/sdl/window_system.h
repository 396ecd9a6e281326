// What the desktop host asks of the window system beneath SDL, beyond a
// lost display (sdl_display_loss.cpp): one file for X11 on Linux
// (window_system_x11.cpp), one for Windows (window_system_windows.cpp).
#pragma once

#include <SDL.h>

// The user logs off or the system shuts down (Windows: WM_ENDSESSION) while
// window is open: the handler of SetSdlSessionEndHandler saves and ends the
// process before the system does. On Linux the session's end comes as
// SIGTERM or SIGHUP.
void WatchSessionEnd(SDL_Window* window);
// The renderer SDL is to try first for `auto`, by name, or nullptr for
// SDL's own order (Windows: Direct3D 11, which draws this picture faster
// than SDL's first choice).
const char* PreferredRenderDriver();
// The renderer's adapter draws on the processor (Windows: WARP or a
// software rasteriser behind Direct3D). OpenGL's own case is the host's.
bool RendererAdapterIsSoftware(SDL_Renderer* renderer);
