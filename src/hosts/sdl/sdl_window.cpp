// The window: opened where and as large as it was left when the program
// opens its display, with its icon, its renderer and the picture's texture;
// fullscreen on and off, never smaller than the game, closed again.
#include <cstring>

#include "hosts/sdl/controls_card.h"
#include "hosts/sdl/sdl_gamepads.h"
#include "hosts/sdl/sdl_host_parts.h"
#include "hosts/sdl/window_memory.h"
#include "hosts/sdl/window_system.h"
#include "input/host_input.h"
#include "platform/shell.h"
#include "system/report.h"
#include "system/system.h"

namespace {

void SetWindowIcon() {
  HICON icon = LoadIcon(nullptr, ProgramIconId);
  if (!icon || icon->imageCount == 0) return;
  const IconImage& image = icon->images[0];
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(image.pixels), image.size,
                                                            image.size, 32, image.size * 4, SDL_PIXELFORMAT_ARGB8888);
  if (!surface) return;
  SDL_SetWindowIcon(Sdl.window, surface);
  SDL_FreeSurface(surface);
}

bool IsVisibleVideoDriver(const char* driver) {
  if (!driver) return false;
  if (std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0) return true;
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  return asked && SDL_strcasecmp(asked, driver) == 0;
}

bool FailDisplay(const char* what) {
  ReportFailure("cannot open %s: %s", what, SDL_GetError());
  SdlCloseDisplay();
  return false;
}

}  // namespace

// Where the picture lies in the window, in the pixels of mouse events (they
// can differ from the renderer's on screens that scale windows).
SdlInputGeometry SdlWindowInputGeometry() {
  SdlInputGeometry geometry = {ScreenWidth, ScreenHeight, PictureRect{0, 0, ScreenWidth, ScreenHeight}};
  if (!Sdl.window) return geometry;
  int windowWidth = 0;
  int windowHeight = 0;
  int outputWidth = 0;
  int outputHeight = 0;
  SDL_GetWindowSize(Sdl.window, &windowWidth, &windowHeight);
  if (!SdlDrawingSize(&outputWidth, &outputHeight) || windowWidth <= 0 || windowHeight <= 0) return geometry;
  const PictureRect placed = SdlPicturePlace(outputWidth, outputHeight);
  geometry.windowWidth = windowWidth;
  geometry.windowHeight = windowHeight;
  geometry.picture = PictureRect{placed.x * windowWidth / outputWidth, placed.y * windowHeight / outputHeight,
                                 placed.width * windowWidth / outputWidth, placed.height * windowHeight / outputHeight};
  return geometry;
}

void ToggleSdlFullscreen() {
  if (!Sdl.window) return;
  const bool full = (SDL_GetWindowFlags(Sdl.window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  SDL_SetWindowFullscreen(Sdl.window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  Sdl.redraw = 1;
}

// Below 1x the sheet font garbles: a desktop that ignores the window's
// minimum size gets it put back.
void KeepSdlMinimumSize() {
  if (!Sdl.window || (SDL_GetWindowFlags(Sdl.window) & SDL_WINDOW_FULLSCREEN_DESKTOP)) return;
  int width = 0;
  int height = 0;
  SDL_GetWindowSize(Sdl.window, &width, &height);
  if (width >= ScreenWidth && height >= ScreenHeight) return;
  SDL_SetWindowSize(Sdl.window, width < ScreenWidth ? ScreenWidth : width, height < ScreenHeight ? ScreenHeight : height);
}

void SdlCloseDisplay() {
  if (Sdl.window && Sdl.options.holdAtClose && Sdl.options.holdAtClose()) {
    HoldSdlWindow(Sdl.options.heldLine ? Sdl.options.heldLine : "");
  }
  RememberWindow(Sdl.window, Sdl.options.config, Sdl.options.configPath);
  CloseOverlay();
  CloseSdlPicture();
  CloseSdlGamepads();
  ResetInput();
  if (Sdl.texture) SDL_DestroyTexture(Sdl.texture);
  if (Sdl.renderer) SDL_DestroyRenderer(Sdl.renderer);
  if (Sdl.window) SDL_DestroyWindow(Sdl.window);
  Sdl.texture = nullptr;
  Sdl.renderer = nullptr;
  Sdl.window = nullptr;
  Sdl.drawsSurface = 0;
  Sdl.havePicture = 0;
  Sdl.redraw = 0;
  if (Sdl.videoOpen) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER);
  Sdl.videoOpen = 0;
}

bool SdlOpenDisplay() {
  if (Sdl.window) return true;
  // Decided before the display opens: a probe in a process of its own must
  // not share this one's connection to it.
  const SdlDrawingPlan drawing = PlanSdlDrawing(Sdl.options.renderer);
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    ReportFailure("cannot open a display: %s", SDL_GetError());
    return false;
  }
  Sdl.videoOpen = 1;
  WatchForDisplayLoss();
  // SDL falls back to drivers that show nothing when there is no screen;
  // they are for whoever asks for them by name.
  if (!IsVisibleVideoDriver(SDL_GetCurrentVideoDriver())) {
    SDL_SetError("no screen to show a window on (is DISPLAY or WAYLAND_DISPLAY set?)");
    return FailDisplay("a display");
  }
  // Without gamepads the game plays on with the keyboard.
  SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
  ResetInput();

  const WindowPlan plan = PlanWindow(Sdl.options.config, Sdl.options.scale, Sdl.options.fullscreen);
  Uint32 flags = SDL_WINDOW_RESIZABLE;
  if (plan.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  if (plan.maximised) flags |= SDL_WINDOW_MAXIMIZED;
  // A window that may get an OpenGL renderer is made for OpenGL at once
  // (SDL would otherwise make it a second time when the renderer opens),
  // one drawn by the host is not.
  if (drawing.openGlWindow) {
    Sdl.window = SDL_CreateWindow(WindowClassName, plan.rect.x, plan.rect.y, plan.rect.width, plan.rect.height,
                                  flags | SDL_WINDOW_OPENGL);
  }
  if (!Sdl.window) {
    Sdl.window = SDL_CreateWindow(WindowClassName, plan.rect.x, plan.rect.y, plan.rect.width, plan.rect.height, flags);
  }
  if (!Sdl.window) return FailDisplay("a window");
  WatchSessionEnd(Sdl.window);
  SDL_SetWindowMinimumSize(Sdl.window, ScreenWidth, ScreenHeight);
  SetWindowIcon();
  if (!OpenSdlDrawing(Sdl.window, Sdl.options.renderer, drawing)) return FailDisplay("a renderer");
  Sdl.keepsPixels = Sdl.renderer && std::strcmp(CurrentSdlRendererName(), "software") == 0 ? 1 : 0;
  if (Sdl.renderer) {
    Sdl.texture = SDL_CreateTexture(Sdl.renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, ScreenWidth,
                                    ScreenHeight);
    if (!Sdl.texture) return FailDisplay("a texture");
  }
  RenderSdlPicture();
  return true;
}

void SdlRaiseWindow() {
  if (!Sdl.window) return;
  SDL_ShowWindow(Sdl.window);
  SDL_RestoreWindow(Sdl.window);
  SDL_RaiseWindow(Sdl.window);
}
