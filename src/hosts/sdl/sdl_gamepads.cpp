/*
 * Keeps the open controllers in one fixed table, where a null controller marks a free slot. Pads
 * are opened by device index but found again by instance id, and the input model hears that a pad
 * is gone before its handle is closed.
 */
#include "hosts/sdl/sdl_gamepads.h"

#include "input/host_input.h"

namespace {

constexpr int MaxPads = 8;

struct OpenPad {
  SDL_JoystickID id;
  SDL_GameController* controller;
};

struct SdlGamepadState {
  OpenPad pads[MaxPads];
};

SdlGamepadState Gamepads = {};

}  // namespace

void OpenSdlGamepad(int deviceIndex) {
  SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
  if (!controller) return;
  const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
  OpenPad* free = nullptr;
  for (OpenPad& pad : Gamepads.pads) {
    if (pad.controller && pad.id == id) {
      SDL_GameControllerClose(controller);  // open already: SDL counts the opens
      return;
    }
    // The first gap is only remembered, since the same pad may stand in a later slot: slot 0
    // empty, the pad in slot 3.
    if (!pad.controller && !free) free = &pad;
  }
  // With all eight slots taken, a further pad is let go again.
  if (!free) {
    SDL_GameControllerClose(controller);
    return;
  }
  *free = OpenPad{id, controller};
}

void OpenSdlGamepads() {
  for (int index = 0; index < SDL_NumJoysticks(); ++index) {
    if (SDL_IsGameController(index)) OpenSdlGamepad(index);
  }
}

void CloseSdlGamepad(SDL_JoystickID id) {
  InputPadGone(id);
  for (OpenPad& pad : Gamepads.pads) {
    if (!pad.controller || pad.id != id) continue;
    SDL_GameControllerClose(pad.controller);
    pad = OpenPad{};
  }
}

void CloseSdlGamepads() {
  for (OpenPad& pad : Gamepads.pads) {
    if (!pad.controller) continue;
    InputPadGone(pad.id);
    SDL_GameControllerClose(pad.controller);
    pad = OpenPad{};
  }
}
