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
// Whether the machine may have a GPU to draw the window with (Linux: a
// render node, /dev/dri/renderD*); false means certainly none, so that
// nothing needs loading to know. HasRenderNode looks in folder.
bool MayHaveGpu();
bool HasRenderNode(const char* folder);
// Whether SDL's accelerated renderer, opened in a process of its own that
// then ends, draws on the processor as drawsInSoftware judges it (also when
// none opens, or the answer does not come within seconds): the answer
// without its driver left loaded in this process. Asked before this
// process opens its display; false (ask in this process) once it has, or
// where no process can be started. Windows: never asked.
bool AcceleratedRendererDrawsInSoftware(bool (*drawsInSoftware)(SDL_Renderer*));
