// The desktop host's parts and the state they share: the clock, the
// signals, a lost display, the renderer's choice, the window, the picture
// and the event pump each live in a file of their own.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <cstdint>

#include "hosts/sdl/sdl_host.h"
#include "hosts/sdl/sdl_input.h"
#include "system/gx.h"
#include "system/screen.h"

struct SdlHostState {
  SdlHostOptions options;
  int64_t started;  // the steady clock's nanoseconds when the host started
  uint8_t videoOpen;
  SDL_Window* window;
  // Either SDL's renderer draws the window (a GPU's, or the one
  // SDL_RENDER_DRIVER names), with the picture's texture, or the host
  // scales the picture into the window's own surface itself (drawsSurface).
  SDL_Renderer* renderer;
  SDL_Texture* texture;
  uint8_t drawsSurface;
  uint8_t havePicture;
  uint8_t redraw;       // the window needs the picture drawn again
  uint8_t keepsPixels;  // the renderer draws straight into the window's pixels
  int8_t soundNoted;    // the sound switch as last seen (-1: not yet)
  SdlPresentCounts counts;
  uint32_t picture[ScreenWidth * ScreenHeight];
  // The display memory of the picture last uploaded.
  DisplayKind shownKind;
  size_t shownSize;
  uint8_t shown[LargestDisplayMemory];
};

extern SdlHostState Sdl;

// The clock (sdl_clock.cpp): milliseconds since the host started.
void StartSdlClock();
uint32_t SdlTickCount();
void SdlSleep(uint32_t ms);

// SIGINT, SIGTERM and SIGHUP, Ctrl+C on Windows (sdl_signals.cpp): caught,
// then taken once by the pump.
void CatchSdlStopSignals();
bool TakeSdlStopSignal();

// A broken connection to the X server (sdl_display_loss.cpp; nothing to
// watch on Windows, window_system_windows.cpp).
void WatchForDisplayLoss();

// Which renderer draws the window (sdl_renderer.cpp): decided before the
// window opens, so that a window OpenGL will not draw is not made for it
// and no OpenGL driver is loaded to decide where the machine has no GPU.
struct SdlDrawingPlan {
  uint8_t drawsSurface;  // the host's own scaling into the window's surface
  uint8_t openGlWindow;  // the window is made for OpenGL from the start
};
SdlDrawingPlan PlanSdlDrawing(SdlRendererChoice choice);
// Sets up Sdl.renderer, or Sdl.drawsSurface, for the window; false when
// neither can draw it.
bool OpenSdlDrawing(SDL_Window* window, SdlRendererChoice choice, const SdlDrawingPlan& plan);

// The picture (sdl_picture.cpp): drawn again, and shown when it changed;
// the window's drawing size in pixels and the picture's place in it; what
// the picture keeps of the window let go as the window closes.
void RenderSdlPicture();
void SdlShow(const DisplayMemoryView& display);
bool SdlDrawingSize(int* width, int* height);
PictureRect SdlPicturePlace(int width, int height);
void CloseSdlPicture();

// The window (sdl_window.cpp).
bool SdlOpenDisplay();
void SdlCloseDisplay();
void SdlRaiseWindow();
void ToggleSdlFullscreen();
void KeepSdlMinimumSize();
SdlInputGeometry SdlWindowInputGeometry();

// The notes over the picture that follow the game (sdl_host.cpp): the
// sound switch and the pause, looked at once a pump.
void WatchSdlNotes();

// Holds the window open with the line over its last picture (sdl_hold.cpp).
void HoldSdlWindow(const char* line);

// The event pump (sdl_events.cpp).
void SdlPump();
