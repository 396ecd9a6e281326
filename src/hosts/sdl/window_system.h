// What the desktop host asks of the window system beneath SDL, one file for
// each: X11 on Linux (window_system_x11.cpp), Windows
// (window_system_windows.cpp).
#pragma once

#include <SDL.h>

// The connection to the display breaks (X11): onLost saves and ends the
// process. Nothing to watch on Windows.
void WatchDisplayLoss(void (*onLost)());
// The user logs off or the system shuts down (Windows: WM_ENDSESSION) while
// window is open: onEnd saves and ends the process before the system does.
void WatchSessionEnd(SDL_Window* window, void (*onEnd)());
// The renderer SDL is to try first for `auto`, by name, or nullptr for
// SDL's own order (Windows: Direct3D 11, which draws this picture faster
// than SDL's first choice).
const char* PreferredRenderDriver();
// The renderer's adapter draws on the processor (Windows: WARP or a
// software rasteriser behind Direct3D). OpenGL's own case is the host's.
bool RendererAdapterIsSoftware(SDL_Renderer* renderer);
