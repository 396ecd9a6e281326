/*
 * Runs the game in a desktop window through SDL. StartSdlHost opens the window and installs a
 * table of functions for the time, sleeping, collecting events and showing a frame; StopSdlHost
 * takes it out again. Key changes go straight into the key state, while pointer and close events
 * are posted as messages to the main window. A shown frame is decoded into one shared picture,
 * uploaded to a texture and scaled by the renderer.
 */
#include "platform/sdl_host.h"

#include <SDL.h>

#include <csignal>
#include <cstdio>

#include "platform/gx.h"
#include "platform/host.h"
#include "platform/shell.h"
#include "platform/system.h"

namespace {

struct SdlHostState {
  SDL_Window* window;
  SDL_Renderer* renderer;
  SDL_Texture* texture;
  uint32_t picture[240 * 320];
};

SdlHostState Sdl = {};

// Set by the signal handler and read by SdlPump. A handler may do little more than set such a
// flag, so the message is posted from the pump.
volatile std::sig_atomic_t StopSignalled = 0;

void OnStopSignal(int) {
  StopSignalled = 1;
}

// The Windows virtual-key code of an SDL key, 0 for keys without one.
uint32_t VirtualKeyOf(SDL_Keycode key) {
  // SDL's letter keycodes are lower-case ASCII, virtual-key codes upper-case: SDLK_c, 2 past
  // SDLK_a, gives 'C'.
  if (key >= SDLK_a && key <= SDLK_z) return static_cast<uint32_t>('A' + (key - SDLK_a));
  if (key >= SDLK_0 && key <= SDLK_9) return static_cast<uint32_t>('0' + (key - SDLK_0));
  if (key >= SDLK_F1 && key <= SDLK_F12) return static_cast<uint32_t>(0x70 + (key - SDLK_F1));
  switch (key) {
    case SDLK_LEFT: return VK_LEFT;
    case SDLK_UP: return VK_UP;
    case SDLK_RIGHT: return VK_RIGHT;
    case SDLK_DOWN: return VK_DOWN;
    case SDLK_SPACE: return VK_SPACE;
    case SDLK_RETURN: return VK_RETURN;
    case SDLK_ESCAPE: return VK_ESCAPE;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT: return VK_SHIFT;
    case SDLK_LCTRL:
    case SDLK_RCTRL: return VK_CONTROL;
    case SDLK_LALT:
    case SDLK_RALT: return VK_MENU;
    default: return 0;
  }
}

// Z, X, C and V stand in for the handheld's four application buttons.
uint32_t ActionButtonOf(SDL_Keycode key) {
  switch (key) {
    case SDLK_z: return VK_APP1;
    case SDLK_x: return VK_APP2;
    case SDLK_c: return VK_APP3;
    case SDLK_v: return VK_APP4;
    default: return 0;
  }
}

int32_t Clamp(int32_t value, int32_t low, int32_t high) {
  return value < low ? low : value > high ? high : value;
}

// Takes picture pixels: the renderer's logical size applies to SDL's mouse events as well. A point
// on the bars around the picture is clamped, since a negative coordinate would not survive the
// packing into 16 bits. y = 100 is sent as 126, with the offset stylus positions carry.
void PostPointer(UINT message, int32_t x, int32_t y) {
  HWND window = FindWindow(WindowClassName, nullptr);
  x = Clamp(x, 0, 239);
  y = Clamp(y, 0, 319);
  PostMessage(window, message, 0, MAKELPARAM(static_cast<uint32_t>(x), static_cast<uint32_t>(y + TaskBarHeight)));
}

uint32_t SdlTickCount() {
  return SDL_GetTicks();
}

void SdlSleep(uint32_t ms) {
  SDL_Delay(ms);
}

void SdlPump() {
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    switch (event.type) {
      case SDL_QUIT:
        PostMessage(FindWindow(WindowClassName, nullptr), WM_CLOSE, 0, 0);
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        if (event.key.repeat) break;
        const bool down = event.type == SDL_KEYDOWN;
        if (const uint32_t vk = VirtualKeyOf(event.key.keysym.sym)) SystemKeyEvent(vk, down);
        // Z, X, C and V thus change two codes, the letter's and the button's.
        if (const uint32_t button = ActionButtonOf(event.key.keysym.sym)) SystemKeyEvent(button, down);
        break;
      }
      case SDL_MOUSEBUTTONDOWN:
        if (event.button.button == SDL_BUTTON_LEFT) {
          // The move goes first, so that the pointer's position is reported before the press.
          PostPointer(WM_MOUSEMOVE, event.button.x, event.button.y);
          PostPointer(WM_LBUTTONDOWN, event.button.x, event.button.y);
        }
        break;
      case SDL_MOUSEMOTION:
        PostPointer(WM_MOUSEMOVE, event.motion.x, event.motion.y);
        break;
      case SDL_MOUSEBUTTONUP:
        if (event.button.button == SDL_BUTTON_LEFT) PostPointer(WM_LBUTTONUP, event.button.x, event.button.y);
        break;
      default:
        break;
    }
  }
  if (StopSignalled) {
    // Cleared before posting, so that a signal arriving after this line is kept for the next pump.
    StopSignalled = 0;
    PostMessage(FindWindow(WindowClassName, nullptr), WM_CLOSE, 0, 0);
  }
}

void SdlShow(const DisplayMemoryView& display) {
  DecodeDisplay(display, Sdl.picture);
  SDL_UpdateTexture(Sdl.texture, nullptr, Sdl.picture, 240 * sizeof(uint32_t));
  SDL_SetRenderDrawColor(Sdl.renderer, 0, 0, 0, 255);
  // Blackens the whole window, including the bars that the copy does not cover.
  SDL_RenderClear(Sdl.renderer);
  SDL_RenderCopy(Sdl.renderer, Sdl.texture, nullptr, nullptr);
  SDL_RenderPresent(Sdl.renderer);
}

const HostInterface SdlHostInterface = {"sdl", SdlTickCount, SdlSleep, SdlPump, SdlShow};

int LargestScale() {
  SDL_Rect usable;
  // Settles for 2 when the bounds cannot be read. With 1920 by 1040 usable, 3 fits (960 <= 1000)
  // and 4 does not (1280 > 1000), so the result is 3; a very small screen still gives 1.
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return 2;
  int scale = 1;
  while (240 * (scale + 1) <= usable.w && 320 * (scale + 1) <= usable.h - 40) ++scale;
  return scale;
}

}  // namespace

bool StartSdlHost(const SdlHostOptions& options, char* error, size_t errorSize) {
  // Must come before SDL_Init, which would otherwise install SDL's own handlers for SIGINT and
  // SIGTERM.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::snprintf(error, errorSize, "cannot open a display: %s", SDL_GetError());
    return false;
  }
  const int scale = options.scale > 0 ? options.scale : LargestScale();
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  Sdl.window = SDL_CreateWindow("tavoni", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 240 * scale, 320 * scale, flags);
  if (Sdl.window) Sdl.renderer = SDL_CreateRenderer(Sdl.window, -1, SDL_RENDERER_ACCELERATED);
  if (Sdl.window && !Sdl.renderer) Sdl.renderer = SDL_CreateRenderer(Sdl.window, -1, SDL_RENDERER_SOFTWARE);
  if (Sdl.renderer) {
    SDL_RenderSetLogicalSize(Sdl.renderer, 240, 320);
    SDL_RenderSetIntegerScale(Sdl.renderer, SDL_TRUE);
    Sdl.texture = SDL_CreateTexture(Sdl.renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, 240, 320);
  }
  // A null texture stands for a failure at any step, as each needs the one before. The error text
  // is fetched before StopSdlHost shuts SDL down.
  if (!Sdl.texture) {
    std::snprintf(error, errorSize, "cannot open a window: %s", SDL_GetError());
    StopSdlHost();
    return false;
  }
  std::signal(SIGINT, OnStopSignal);
  std::signal(SIGTERM, OnStopSignal);
  UseHost(&SdlHostInterface);
  return true;
}

// Also clears up after a start that failed halfway, hence the test of each handle. The texture
// goes before the renderer, which would free it along with itself.
void StopSdlHost() {
  if (CurrentHost() == &SdlHostInterface) UseHost(nullptr);
  if (Sdl.texture) SDL_DestroyTexture(Sdl.texture);
  if (Sdl.renderer) SDL_DestroyRenderer(Sdl.renderer);
  if (Sdl.window) SDL_DestroyWindow(Sdl.window);
  Sdl.texture = nullptr;
  Sdl.renderer = nullptr;
  Sdl.window = nullptr;
  SDL_Quit();
}
