// The window's event pump: the window's own events (closing, resizing,
// exposing, the focus) handled here, input handed to the input model, the
// picture repaired once after all that arrived.
#include "hosts/sdl/controls_card.h"
#include "hosts/sdl/sdl_audio.h"
#include "hosts/sdl/sdl_host_parts.h"
#include "hosts/sdl/sdl_key_codes.h"
#include "hosts/sdl/sdl_pad_bindings.h"
#include "hosts/sdl/sdl_screenshot.h"
#include "hosts/sdl/watch_clock.h"
#include "hosts/sdl/window_memory.h"
#include "input/host_input.h"
#include "platform/shell.h"
#include "system/system.h"

namespace {

void PostClose() {
  PostMessage(FindWindow(WindowClassName, nullptr), WM_CLOSE, 0, 0);
}

void WindowEvent(const SDL_WindowEvent& event) {
  switch (event.event) {
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      KeepSdlMinimumSize();
      NoteWindowPlace(Sdl.window);
      Sdl.redraw = 1;
      break;
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_RESTORED:
      NoteWindowPlace(Sdl.window);
      Sdl.redraw = 1;
      break;
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      Sdl.redraw = 1;
      break;
    case SDL_WINDOWEVENT_MOVED:
      NoteWindowPlace(Sdl.window);
      break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      InputFocusLost();
      Sdl.redraw = 1;
      break;
    case SDL_WINDOWEVENT_MINIMIZED:
      MenuKeysFocusLost();
      break;
    default:
      break;
  }
}

}  // namespace

void SdlPump() {
  BeginInputPump();
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    switch (event.type) {
      case SDL_QUIT:
        // A paused replay goes on, so that its frame can end and close.
        SetWatchPaused(false);
        PostClose();
        break;
      case SDL_WINDOWEVENT:
        WindowEvent(event.window);
        break;
      case SDL_AUDIODEVICEADDED:
      case SDL_AUDIODEVICEREMOVED:
        NoteSdlAudioDeviceEvent(event.adevice);
        break;
      case SDL_KEYDOWN:
        // The fullscreen keys reach the game as keys all the same.
        if (IsFullscreenToggle(event.key)) ToggleSdlFullscreen();
        if (IsScreenshotKey(event.key)) {
          SaveSdlScreenshot(Sdl.options.picturesFolder.c_str(), Sdl.options.pictureWriter);
        }
        HandleSdlInputEvent(event, SdlWindowInputGeometry());
        break;
      case SDL_CONTROLLERBUTTONDOWN:
        // The press that completes the pad's fullscreen switch does
        // nothing else.
        if (IsPadFullscreenChord(event.cbutton)) {
          ToggleSdlFullscreen();
          break;
        }
        HandleSdlInputEvent(event, SdlWindowInputGeometry());
        break;
      default:
        HandleSdlInputEvent(event, SdlWindowInputGeometry());
        break;
    }
  }
  EndInputPump();
  WatchSdlNotes();
  if (UpdateOverlay(SDL_GetTicks())) Sdl.redraw = 1;
  // The window's picture is repaired once, after all that arrived.
  if (Sdl.redraw) RenderSdlPicture();
  // A signal waits for the window, so that it is not lost during start-up.
  if (FindWindow(WindowClassName, nullptr) && TakeSdlStopSignal()) PostClose();
}
