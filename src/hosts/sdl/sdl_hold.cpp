// The window held open after the session ended on its own (a watched
// replay at its end): the last picture with a line over it, until a key,
// a click, a pad button, a close of the window or a stop signal.
#include "hosts/sdl/controls_card.h"
#include "hosts/sdl/sdl_host_parts.h"
#include "hosts/sdl/sdl_key_codes.h"
#include "hosts/sdl/window_memory.h"

namespace {

constexpr int PollSlice = 20;

// Whether the event lets the window go; moves and resizes are noted.
bool EndsTheHold(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_FINGERDOWN:
    case SDL_CONTROLLERBUTTONDOWN:
      return true;
    case SDL_KEYDOWN:
      if (event.key.repeat) return false;
      // The fullscreen keys keep their meaning.
      if (IsFullscreenToggle(event.key)) {
        ToggleSdlFullscreen();
        return false;
      }
      return true;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) return true;
      if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) KeepSdlMinimumSize();
      if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || event.window.event == SDL_WINDOWEVENT_MOVED) {
        NoteWindowPlace(Sdl.window);
      }
      Sdl.redraw = 1;
      return false;
    default:
      return false;
  }
}

}  // namespace

void HoldSdlWindow(const char* line) {
  if (!Sdl.window || (!Sdl.renderer && !Sdl.drawsSurface)) return;
  SetOverlayLine(line);
  RenderSdlPicture();
  // Polled, not waited for: SDL's wait wakes itself with an event sent to
  // the window over a second connection, which can reach the X server after
  // the window has gone (BadWindow, and Xlib ends the process).
  bool held = true;
  while (held && !TakeSdlStopSignal()) {
    SDL_Event event;
    while (held && SDL_PollEvent(&event)) held = !EndsTheHold(event);
    if (!held) break;
    if (UpdateOverlay(SDL_GetTicks())) Sdl.redraw = 1;
    if (Sdl.redraw) RenderSdlPicture();
    SDL_Delay(PollSlice);
  }
  SetOverlayLine("");
}
