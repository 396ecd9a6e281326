// Which renderer draws the window: the GPU's when there is a real one, the
// host's own scaling into the window's surface when there is none or when
// OpenGL itself is drawn by the processor; the player's own
// SDL_RENDER_DRIVER comes first.
#include <cstring>

#include "hosts/sdl/sdl_host_parts.h"
#include "hosts/sdl/window_system.h"

namespace {

bool ContainsNoCase(const char* text, const char* part) {
  const size_t length = std::strlen(part);
  for (; text && *text; ++text) {
    if (SDL_strncasecmp(text, part, length) == 0) return true;
  }
  return false;
}

}  // namespace

bool NamesSoftwareOpenGl(const char* name) {
  return ContainsNoCase(name, "llvmpipe") || ContainsNoCase(name, "softpipe") || ContainsNoCase(name, "swrast");
}

namespace {

// An OpenGL renderer whose OpenGL is drawn by the processor: every frame
// then costs a textured rectangle drawn in software on many threads, far
// more than SDL's own software renderer spends on the same picture.
bool IsOpenGlInSoftware(SDL_Renderer* renderer) {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer, &info) != 0) return false;
  if (NamesSoftwareOpenGl(info.name)) return true;
  if (SDL_strncasecmp(info.name, "opengl", 6) != 0) return false;
  // The renderer's context is current: OpenGL says whose it is.
  using GetString = const unsigned char* (*)(unsigned int);
  const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const unsigned int GlRenderer = 0x1F01;
  return getString && NamesSoftwareOpenGl(reinterpret_cast<const char*>(getString(GlRenderer)));
}

// The window's surface is the window system's own pixels (on X11 shared
// memory), unless the player asks otherwise: SDL would otherwise hand them
// to OpenGL as a texture of their own, which costs what drawing them on the
// processor saved.
void KeepSoftwarePixelsOffOpenGl() {
  if (!SDL_getenv("SDL_FRAMEBUFFER_ACCELERATION")) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
}

bool DrawsInSoftware(SDL_Renderer* renderer) {
  return IsOpenGlInSoftware(renderer) || RendererAdapterIsSoftware(renderer);
}

// The window system's own first choice of SDL's renderers, where it has one.
SDL_Renderer* OpenPreferredRenderer(SDL_Window* window) {
  const char* preferred = PreferredRenderDriver();
  for (int i = 0; preferred && i < SDL_GetNumRenderDrivers(); ++i) {
    SDL_RendererInfo info;
    if (SDL_GetRenderDriverInfo(i, &info) == 0 && std::strcmp(info.name, preferred) == 0) {
      return SDL_CreateRenderer(window, i, SDL_RENDERER_ACCELERATED);
    }
  }
  return nullptr;
}

bool DrawIntoSurface(SDL_Window* window) {
  KeepSoftwarePixelsOffOpenGl();
  Sdl.drawsSurface = 1;
  return SDL_GetWindowSurface(window) != nullptr;
}

}  // namespace

SdlDrawingPlan PlanSdlDrawing(SdlRendererChoice choice) {
  // The player's own renderer, or the window system's first choice (tried
  // in the window's own process: it is not OpenGL).
  if (SDL_getenv("SDL_RENDER_DRIVER")) return SdlDrawingPlan{0, 0};
  if (choice == SdlRendererSoftware) return SdlDrawingPlan{1, 0};
  if (PreferredRenderDriver()) return SdlDrawingPlan{0, 0};
  if (choice == SdlRendererGpu) return SdlDrawingPlan{0, 1};
  // Without a GPU there is nothing to ask OpenGL; with one, OpenGL may
  // still be drawn by the processor (a virtual X server, a remote display,
  // a GPU its driver does not know), which only opening it tells: that is
  // done in a process of its own, so that a software OpenGL, its compiler
  // and its threads are not left loaded in this one.
  if (!MayHaveGpu() || AcceleratedRendererDrawsInSoftware(DrawsInSoftware)) return SdlDrawingPlan{1, 0};
  return SdlDrawingPlan{0, 1};
}

bool OpenSdlDrawing(SDL_Window* window, SdlRendererChoice choice, const SdlDrawingPlan& plan) {
  Sdl.drawsSurface = 0;
  const char* asked = SDL_getenv("SDL_RENDER_DRIVER");
  if (asked) {
    if (SDL_strcasecmp(asked, "software") == 0) KeepSoftwarePixelsOffOpenGl();
    Sdl.renderer = SDL_CreateRenderer(window, -1, 0);
    return Sdl.renderer != nullptr;
  }
  if (plan.drawsSurface) return DrawIntoSurface(window);
  SDL_Renderer* renderer = OpenPreferredRenderer(window);
  if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
  if (renderer && (choice == SdlRendererGpu || !DrawsInSoftware(renderer))) {
    Sdl.renderer = renderer;
    return true;
  }
  if (renderer) SDL_DestroyRenderer(renderer);
  return DrawIntoSurface(window);
}

const char* CurrentSdlRendererName() {
  if (Sdl.drawsSurface) return Sdl.window ? "software" : "";
  SDL_RendererInfo info;
  if (!Sdl.renderer || SDL_GetRendererInfo(Sdl.renderer, &info) != 0) return "";
  return info.name;
}
