#include "hosts/sdl/sdl_host.h"

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "hosts/sdl/screen_fit.h"
#include "hosts/sdl/sdl_audio.h"
#include "hosts/sdl/sdl_input.h"
#include "hosts/sdl/window_system.h"
#include "hosts/sdl/window_memory.h"
#include "system/audio_driver.h"
#include "platform/shell.h"
#include "system/gx.h"
#include "system/host.h"
#include "system/report.h"
#include "system/screen.h"
#include "system/system.h"

namespace {

struct SdlHostState {
  SdlHostOptions options;
  uint64_t started;  // SDL's ticks when the host started
  uint8_t videoOpen;
  SDL_Window* window;
  SDL_Renderer* renderer;
  SDL_Texture* texture;
  uint8_t havePicture;
  uint8_t redraw;  // the window needs the picture drawn again
  uint8_t keepsPixels;  // the renderer draws straight into the window's pixels
  SdlPresentCounts counts;
  uint32_t picture[ScreenWidth * ScreenHeight];
  // The display memory of the picture last uploaded.
  DisplayKind shownKind;
  size_t shownSize;
  uint8_t shown[LargestDisplayMemory];
};

SdlHostState Sdl = {};

SdlDisplayLostHandler DisplayLost = nullptr;
SdlDisplayLostHandler SessionEnding = nullptr;

void OnDisplayLost() {
  if (DisplayLost) DisplayLost();
}

void OnSessionEnding() {
  if (SessionEnding) SessionEnding();
}

// ---- Time -------------------------------------------------------------------

// SDL's own clock and waits: the system's monotonic clock beneath.
uint32_t SdlTickCount() {
  return static_cast<uint32_t>((SDL_GetTicks64() - Sdl.started) & 0xFFFFFFFFu);
}

void SdlSleep(uint32_t ms) {
  if (ms == 0) {
    // Give the processor away without waiting a whole tick.
    std::this_thread::sleep_for(std::chrono::microseconds(50));
    return;
  }
  SDL_Delay(ms);
}

// ---- The picture ------------------------------------------------------------

void Render() {
  if (!Sdl.renderer) return;
  int width = 0;
  int height = 0;
  SDL_GetRendererOutputSize(Sdl.renderer, &width, &height);
  const PictureRect placed = FitPicture(width, height);
  const SDL_Rect target = {placed.x, placed.y, placed.width, placed.height};
  // The software renderer keeps the window's pixels from one present to
  // the next: the black around the picture is drawn again only when the
  // window asks for it. A GPU's renderer starts every frame anew.
  if (!Sdl.keepsPixels || Sdl.redraw || !Sdl.havePicture) {
    SDL_SetRenderDrawColor(Sdl.renderer, 0, 0, 0, 255);
    SDL_RenderClear(Sdl.renderer);
  }
  if (Sdl.havePicture) SDL_RenderCopy(Sdl.renderer, Sdl.texture, nullptr, &target);
  DrawOverlay(Sdl.renderer, target);
  SDL_RenderPresent(Sdl.renderer);
  Sdl.redraw = 0;
  ++Sdl.counts.renders;
}

bool IsShown(const DisplayMemoryView& display) {
  return Sdl.havePicture && display.memory && display.kind == Sdl.shownKind && display.size == Sdl.shownSize &&
         std::memcmp(display.memory, Sdl.shown, display.size) == 0;
}

// Most frames of the title and the menu are the frame before: those cost
// one compare of the display memory, and the window keeps what it shows.
void SdlShow(const DisplayMemoryView& display) {
  if (!Sdl.texture) return;
  if (IsShown(display)) {
    if (Sdl.redraw) Render();
    return;
  }
  DecodeDisplay(display, Sdl.picture);
  SDL_UpdateTexture(Sdl.texture, nullptr, Sdl.picture, ScreenWidth * sizeof(uint32_t));
  ++Sdl.counts.uploads;
  Sdl.havePicture = 1;
  Sdl.shownKind = display.kind;
  Sdl.shownSize = display.memory && display.size <= sizeof Sdl.shown ? display.size : 0;
  if (Sdl.shownSize) std::memcpy(Sdl.shown, display.memory, Sdl.shownSize);
  Render();
}

// Where the picture lies in the window, in the pixels of mouse events (they
// can differ from the renderer's on screens that scale windows).
SdlInputGeometry InputGeometry() {
  SdlInputGeometry geometry = {ScreenWidth, ScreenHeight, PictureRect{0, 0, ScreenWidth, ScreenHeight}};
  if (!Sdl.window || !Sdl.renderer) return geometry;
  int windowWidth = 0;
  int windowHeight = 0;
  int outputWidth = 0;
  int outputHeight = 0;
  SDL_GetWindowSize(Sdl.window, &windowWidth, &windowHeight);
  SDL_GetRendererOutputSize(Sdl.renderer, &outputWidth, &outputHeight);
  if (windowWidth <= 0 || windowHeight <= 0 || outputWidth <= 0 || outputHeight <= 0) return geometry;
  const PictureRect placed = FitPicture(outputWidth, outputHeight);
  geometry.windowWidth = windowWidth;
  geometry.windowHeight = windowHeight;
  geometry.picture = PictureRect{placed.x * windowWidth / outputWidth, placed.y * windowHeight / outputHeight,
                                 placed.width * windowWidth / outputWidth, placed.height * windowHeight / outputHeight};
  return geometry;
}

// ---- The window -------------------------------------------------------------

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

void ToggleFullscreen() {
  if (!Sdl.window) return;
  const bool full = (SDL_GetWindowFlags(Sdl.window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  SDL_SetWindowFullscreen(Sdl.window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  Sdl.redraw = 1;
}

void SdlCloseDisplay() {
  RememberWindow(Sdl.window, Sdl.options.config, Sdl.options.configPath);
  CloseOverlay();
  CloseSdlGamepads();
  ResetSdlInput();
  if (Sdl.texture) SDL_DestroyTexture(Sdl.texture);
  if (Sdl.renderer) SDL_DestroyRenderer(Sdl.renderer);
  if (Sdl.window) SDL_DestroyWindow(Sdl.window);
  Sdl.texture = nullptr;
  Sdl.renderer = nullptr;
  Sdl.window = nullptr;
  Sdl.havePicture = 0;
  Sdl.redraw = 0;
  if (Sdl.videoOpen) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER);
  Sdl.videoOpen = 0;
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

bool ContainsNoCase(const char* text, const char* part) {
  const size_t length = std::strlen(part);
  for (; text && *text; ++text) {
    if (SDL_strncasecmp(text, part, length) == 0) return true;
  }
  return false;
}

// Mesa's OpenGL drivers that draw on the processor.
bool NamesSoftwareOpenGl(const char* name) {
  return ContainsNoCase(name, "llvmpipe") || ContainsNoCase(name, "softpipe") || ContainsNoCase(name, "swrast");
}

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

bool DrawsInSoftware(SDL_Renderer* renderer) {
  return IsOpenGlInSoftware(renderer) || RendererAdapterIsSoftware(renderer);
}

// The window system's own first choice of SDL's renderers, where it has one.
SDL_Renderer* OpenPreferredRenderer() {
  const char* preferred = PreferredRenderDriver();
  for (int i = 0; preferred && i < SDL_GetNumRenderDrivers(); ++i) {
    SDL_RendererInfo info;
    if (SDL_GetRenderDriverInfo(i, &info) == 0 && std::strcmp(info.name, preferred) == 0) {
      return SDL_CreateRenderer(Sdl.window, i, SDL_RENDERER_ACCELERATED);
    }
  }
  return nullptr;
}

// No waiting for the screen's refresh: the game keeps its own frame time.
// The software renderer draws into the window's own pixels, unless the
// player asks otherwise: SDL would otherwise hand them to OpenGL as a
// texture of their own, which costs what the renderer saved.
void KeepSoftwarePixelsOffOpenGl() {
  if (!SDL_getenv("SDL_FRAMEBUFFER_ACCELERATION")) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
}

SDL_Renderer* OpenRenderer() {
  // The player's own choice of SDL's renderer comes first.
  const char* asked = SDL_getenv("SDL_RENDER_DRIVER");
  if (asked) {
    if (SDL_strcasecmp(asked, "software") == 0) KeepSoftwarePixelsOffOpenGl();
    return SDL_CreateRenderer(Sdl.window, -1, 0);
  }
  if (Sdl.options.renderer != SdlRendererSoftware) {
    SDL_Renderer* renderer = OpenPreferredRenderer();
    if (!renderer) renderer = SDL_CreateRenderer(Sdl.window, -1, SDL_RENDERER_ACCELERATED);
    if (renderer && (Sdl.options.renderer == SdlRendererGpu || !DrawsInSoftware(renderer))) return renderer;
    if (renderer) SDL_DestroyRenderer(renderer);
  }
  KeepSoftwarePixelsOffOpenGl();
  return SDL_CreateRenderer(Sdl.window, -1, SDL_RENDERER_SOFTWARE);
}

bool SdlOpenDisplay() {
  if (Sdl.window) return true;
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    ReportFailure("cannot open a display: %s", SDL_GetError());
    return false;
  }
  Sdl.videoOpen = 1;
  WatchDisplayLoss(OnDisplayLost);
  // SDL falls back to drivers that show nothing when there is no screen;
  // they are for whoever asks for them by name.
  if (!IsVisibleVideoDriver(SDL_GetCurrentVideoDriver())) {
    SDL_SetError("no screen to show a window on (is DISPLAY or WAYLAND_DISPLAY set?)");
    return FailDisplay("a display");
  }
  // Without gamepads the game plays on with the keyboard.
  SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
  ResetSdlInput();

  const WindowPlan plan = PlanWindow(Sdl.options.config, Sdl.options.scale, Sdl.options.fullscreen);
  Uint32 flags = SDL_WINDOW_RESIZABLE;
  if (plan.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  // A window that may get an OpenGL renderer is made for OpenGL at once:
  // SDL would otherwise make it a second time when the renderer opens.
  const bool mayUseOpenGl =
      !SDL_getenv("SDL_RENDER_DRIVER") && Sdl.options.renderer != SdlRendererSoftware && !PreferredRenderDriver();
  if (mayUseOpenGl) {
    Sdl.window = SDL_CreateWindow(WindowClassName, plan.rect.x, plan.rect.y, plan.rect.width, plan.rect.height,
                                  flags | SDL_WINDOW_OPENGL);
  }
  if (!Sdl.window) {
    Sdl.window = SDL_CreateWindow(WindowClassName, plan.rect.x, plan.rect.y, plan.rect.width, plan.rect.height, flags);
  }
  if (!Sdl.window) return FailDisplay("a window");
  WatchSessionEnd(Sdl.window, OnSessionEnding);
  SDL_SetWindowMinimumSize(Sdl.window, ScreenWidth, ScreenHeight);
  SetWindowIcon();
  Sdl.renderer = OpenRenderer();
  if (!Sdl.renderer) return FailDisplay("a renderer");
  Sdl.keepsPixels = std::strcmp(CurrentSdlRendererName(), "software") == 0 ? 1 : 0;
  Sdl.texture = SDL_CreateTexture(Sdl.renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, ScreenWidth,
                                  ScreenHeight);
  if (!Sdl.texture) return FailDisplay("a texture");
  Render();
  return true;
}

void SdlRaiseWindow() {
  if (!Sdl.window) return;
  SDL_ShowWindow(Sdl.window);
  SDL_RestoreWindow(Sdl.window);
  SDL_RaiseWindow(Sdl.window);
}

// ---- Events -----------------------------------------------------------------

// Below 1x the sheet font garbles: a desktop that ignores the window's
// minimum size gets it put back.
void KeepMinimumSize() {
  if (!Sdl.window || (SDL_GetWindowFlags(Sdl.window) & SDL_WINDOW_FULLSCREEN_DESKTOP)) return;
  int width = 0;
  int height = 0;
  SDL_GetWindowSize(Sdl.window, &width, &height);
  if (width >= ScreenWidth && height >= ScreenHeight) return;
  SDL_SetWindowSize(Sdl.window, width < ScreenWidth ? ScreenWidth : width, height < ScreenHeight ? ScreenHeight : height);
}

void PostClose() {
  PostMessage(FindWindow(WindowClassName, nullptr), WM_CLOSE, 0, 0);
}


void SdlPump() {
  BeginSdlInputPump();
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    switch (event.type) {
      case SDL_QUIT:
        PostClose();
        break;
      case SDL_WINDOWEVENT:
        switch (event.window.event) {
          case SDL_WINDOWEVENT_SIZE_CHANGED:
            KeepMinimumSize();
            NoteWindowPlace(Sdl.window);
            Sdl.redraw = 1;
            break;
          case SDL_WINDOWEVENT_SHOWN:
          case SDL_WINDOWEVENT_EXPOSED:
          case SDL_WINDOWEVENT_RESTORED:
          case SDL_WINDOWEVENT_FOCUS_GAINED:
            Sdl.redraw = 1;
            break;
          case SDL_WINDOWEVENT_MOVED:
            NoteWindowPlace(Sdl.window);
            break;
          case SDL_WINDOWEVENT_FOCUS_LOST:
            ReleaseSdlInput();
            SdlWindowLeft();
            Sdl.redraw = 1;
            break;
          case SDL_WINDOWEVENT_MINIMIZED:
            SdlWindowLeft();
            break;
          default:
            break;
        }
        break;
      case SDL_AUDIODEVICEADDED:
      case SDL_AUDIODEVICEREMOVED:
        NoteSdlAudioDeviceEvent(event.adevice);
        break;
      case SDL_KEYDOWN:
        // The fullscreen keys reach the game as keys all the same.
        if (IsFullscreenToggle(event.key)) ToggleFullscreen();
        HandleSdlInputEvent(event, InputGeometry());
        break;
      default:
        HandleSdlInputEvent(event, InputGeometry());
        break;
    }
  }
  if (UpdateOverlay(SDL_GetTicks())) Sdl.redraw = 1;
  // The window's picture is repaired once, after all that arrived.
  if (Sdl.redraw) Render();
  // A signal waits for the window, so that it is not lost during start-up.
  if (FindWindow(WindowClassName, nullptr) && TakeStopRequest()) PostClose();
}

const HostInterface SdlHostInterface = {
    "sdl", SdlTickCount, SdlSleep, SdlPump, SdlOpenDisplay, SdlShow, SdlCloseDisplay, SdlRaiseWindow,
};

}  // namespace

bool StartSdlHost(const SdlHostOptions& options, char* error, size_t errorSize) {
  Sdl.options = options;
  Sdl.havePicture = 0;
  Sdl.counts = SdlPresentCounts{};
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  // Subsystems start with what needs them: video and gamepads when the
  // display opens, sound with the sound driver.
  if (SDL_Init(0) != 0) {
    std::snprintf(error, errorSize, "cannot start SDL: %s", SDL_GetError());
    return false;
  }
  Sdl.started = SDL_GetTicks64();
  // A closed terminal ends the game as a closed window does.
  CatchStopRequests();
  SetSdlKeyBindings(options.config.bindings);
  SetSdlButtonCodeQuery(options.buttonCode);
  SetSdlTextPainter(options.painter);
  SetAudioVolume(options.config.volume);
  StartSdlHostKeys(options.keys);
  UseHost(&SdlHostInterface);
  return true;
}

SdlPresentCounts CurrentSdlPresentCounts() {
  return Sdl.counts;
}

const char* CurrentSdlRendererName() {
  SDL_RendererInfo info;
  if (!Sdl.renderer || SDL_GetRendererInfo(Sdl.renderer, &info) != 0) return "";
  return info.name;
}

void SetSdlDisplayLostHandler(SdlDisplayLostHandler handler) {
  DisplayLost = handler;
}

void SetSdlSessionEndHandler(SdlDisplayLostHandler handler) {
  SessionEnding = handler;
}

void StopSdlHost() {
  if (CurrentHost() == &SdlHostInterface) UseHost(nullptr);
  SdlCloseDisplay();
  ReleaseStopRequests();
  SDL_Quit();
}
