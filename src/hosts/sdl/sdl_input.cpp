/*
 * Turns each SDL input event into calls on the input model. Mouse and finger positions are first
 * mapped from the window onto the picture, and moves and releases pass only while their source
 * holds the stylus. The one state kept here is which finger that is; pads being plugged in or
 * pulled out go on to the gamepad table.
 */
#include "hosts/sdl/sdl_input.h"

#include "hosts/sdl/sdl_gamepads.h"
#include "hosts/sdl/sdl_key_bindings.h"
#include "hosts/sdl/sdl_key_codes.h"
#include "hosts/sdl/sdl_pad_bindings.h"
#include "input/host_input.h"

namespace {

// Where a point of the window falls on the picture, clamped to it or not.
bool ToBackBuffer(const SdlInputGeometry& geometry, int32_t x, int32_t y, bool clamp, int32_t* bx, int32_t* by) {
  return WindowToBackBuffer(geometry.picture, x, y, clamp, bx, by);
}

void PointerDown(StylusSource source, int32_t x, int32_t y, const SdlInputGeometry& geometry) {
  int32_t bx;
  int32_t by;
  // A press on the black bars beside the picture touches nothing.
  if (!ToBackBuffer(geometry, x, y, false, &bx, &by)) bx = by = -1;
  // A press off the picture is still reported, as -1, -1.
  InputPointerDown(source, bx, by);
}

// Unlike a press, a move or release off the picture is clamped to it, so a drag that leaves the
// picture goes on along its edge.
void PointerMoveOrUp(StylusSource source, bool up, int32_t x, int32_t y, const SdlInputGeometry& geometry) {
  int32_t bx;
  int32_t by;
  ToBackBuffer(geometry, x, y, true, &bx, &by);
  if (up) {
    InputPointerUp(source, bx, by);
  } else {
    InputPointerMove(source, bx, by);
  }
}

// Finger positions come as fractions of the window.
void FingerToWindow(const SDL_TouchFingerEvent& finger, const SdlInputGeometry& geometry, int32_t* x, int32_t* y) {
  *x = static_cast<int32_t>(finger.x * static_cast<float>(geometry.windowWidth));
  *y = static_cast<int32_t>(finger.y * static_cast<float>(geometry.windowHeight));
}

// The one finger that is the stylus.
struct SdlTouchState {
  // Means something only while StylusTouch holds the stylus.
  SDL_FingerID finger;
};

SdlTouchState Touch = {};

}  // namespace

// True says that the event was of an input kind, not that it changed anything: repeats, other
// mouse buttons and spare fingers return true as well.
bool HandleSdlInputEvent(const SDL_Event& event, const SdlInputGeometry& geometry) {
  switch (event.type) {
    case SDL_KEYDOWN: {
      if (event.key.repeat) return true;
      uint32_t codes[2] = {0, 0};
      const int n = VirtualKeysOfSdlKey(event.key.keysym.scancode, event.key.keysym.sym, codes);
      // Alt+Return switches fullscreen; it presses no button (Return is
      // button A's), so that it never starts a run.
      const uint32_t buttons = IsFullscreenToggle(event.key) ? 0 : SdlButtonsOfKey(event.key.keysym.sym);
      // The key codes go along even when the buttons are masked out, so a fullscreen key still
      // arrives as a key.
      InputKeyDown(event.key.keysym.scancode, codes, n, buttons);
      return true;
    }
    case SDL_KEYUP:
      // The scancode alone names the key let go, as it did on the press, so a layout changed in
      // between does not matter.
      InputKeyUp(event.key.keysym.scancode);
      return true;
    // Touches come as finger events; their mouse echo is not a second pen.
    case SDL_MOUSEBUTTONDOWN:
      if (event.button.which != SDL_TOUCH_MOUSEID && event.button.button == SDL_BUTTON_LEFT) {
        PointerDown(StylusMouse, event.button.x, event.button.y, geometry);
      }
      return true;
    case SDL_MOUSEMOTION:
      if (event.motion.which != SDL_TOUCH_MOUSEID && IsStylusHeldBy(StylusMouse)) {
        PointerMoveOrUp(StylusMouse, false, event.motion.x, event.motion.y, geometry);
      }
      return true;
    case SDL_MOUSEBUTTONUP:
      if (event.button.which != SDL_TOUCH_MOUSEID && event.button.button == SDL_BUTTON_LEFT &&
          IsStylusHeldBy(StylusMouse)) {
        PointerMoveOrUp(StylusMouse, true, event.button.x, event.button.y, geometry);
      }
      return true;
    case SDL_FINGERDOWN: {
      int32_t x;
      int32_t y;
      // In a window of 480 x 640, a finger at 0.5, 0.25 falls on 240, 160.
      FingerToWindow(event.tfinger, geometry, &x, &y);
      // Asked before the press: afterwards a second finger would look like the holder too, and its
      // id would replace the first one's.
      const bool free = !IsStylusHeldBy(StylusTouch);
      PointerDown(StylusTouch, x, y, geometry);
      if (free && IsStylusHeldBy(StylusTouch)) Touch.finger = event.tfinger.fingerId;
      return true;
    }
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      if (!IsStylusHeldBy(StylusTouch) || event.tfinger.fingerId != Touch.finger) return true;
      int32_t x;
      int32_t y;
      FingerToWindow(event.tfinger, geometry, &x, &y);
      PointerMoveOrUp(StylusTouch, event.type == SDL_FINGERUP, x, y, geometry);
      return true;
    }
    case SDL_CONTROLLERDEVICEADDED:
      // SDL gives a device index here, but an instance id on removal.
      OpenSdlGamepad(event.cdevice.which);
      return true;
    case SDL_CONTROLLERDEVICEREMOVED:
      CloseSdlGamepad(event.cdevice.which);
      return true;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      HandleSdlPadButton(event.cbutton.which, event.cbutton.button, event.type == SDL_CONTROLLERBUTTONDOWN);
      return true;
    case SDL_CONTROLLERAXISMOTION:
      // Only the left stick is passed on; the other axes count as handled.
      if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) {
        InputPadAxisEvent(event.caxis.which, InputPadStickX, event.caxis.value);
      }
      if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) {
        InputPadAxisEvent(event.caxis.which, InputPadStickY, event.caxis.value);
      }
      return true;
    default:
      return false;
  }
}
