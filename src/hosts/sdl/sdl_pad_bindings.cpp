/*
 * Turns the press or release of a controller button into events for the game inputs bound to it,
 * and recognises the fullscreen chord. The lookups share one table, which holds the defaults until
 * a caller replaces it whole. A button event is matched against each input's row of that table,
 * and on a release SDL is asked for the live state of the row's other buttons before the input is
 * let go.
 */
#include "hosts/sdl/sdl_pad_bindings.h"

namespace {

SdlPadBindings Bindings = DefaultSdlPadBindings();

// Indexed by pad input, as is the button list in DefaultSdlPadBindings, so both must follow the
// order of InputPadButton.
const char* const InputNames[InputPadButtonCount] = {"pad-up", "pad-down", "pad-left", "pad-right", "pad-a",
                                                     "pad-b",  "pad-c",    "pad-d",    "pad-menu"};

bool IsHeld(SDL_JoystickID pad, int button) {
  SDL_GameController* controller = SDL_GameControllerFromInstanceID(pad);
  return controller && SDL_GameControllerGetButton(controller, static_cast<SDL_GameControllerButton>(button)) != 0;
}

// The second bound keeps a count above MostButtonsPerPadInput from reading past the row.
bool IsBound(int input, int button) {
  for (int i = 0; i < Bindings.count[input] && i < MostButtonsPerPadInput; ++i) {
    if (Bindings.buttons[input][i] == button) return true;
  }
  return false;
}

}  // namespace

SdlPadBindings DefaultSdlPadBindings() {
  const SDL_GameControllerButton buttons[InputPadButtonCount] = {
      SDL_CONTROLLER_BUTTON_DPAD_UP, SDL_CONTROLLER_BUTTON_DPAD_DOWN, SDL_CONTROLLER_BUTTON_DPAD_LEFT,
      SDL_CONTROLLER_BUTTON_DPAD_RIGHT, SDL_CONTROLLER_BUTTON_A, SDL_CONTROLLER_BUTTON_B,
      SDL_CONTROLLER_BUTTON_X, SDL_CONTROLLER_BUTTON_Y, SDL_CONTROLLER_BUTTON_START};
  SdlPadBindings bindings = {};
  for (int input = 0; input < InputPadButtonCount; ++input) {
    bindings.buttons[input][0] = static_cast<int8_t>(buttons[input]);
    bindings.count[input] = 1;
  }
  return bindings;
}

void SetSdlPadBindings(const SdlPadBindings& bindings) {
  Bindings = bindings;
}

const char* SdlPadInputName(int input) {
  return input >= 0 && input < InputPadButtonCount ? InputNames[input] : "";
}

// With A and B bound to one input, releasing A while B is down leaves held true against down
// false, so no event is sent. A press skips the inner loop and is always passed on.
void HandleSdlPadButton(SDL_JoystickID pad, uint8_t button, bool down) {
  for (int input = 0; input < InputPadButtonCount; ++input) {
    if (!IsBound(input, button)) continue;
    bool held = down;
    // Let go only when no other button of the input is held.
    for (int i = 0; !held && i < Bindings.count[input] && i < MostButtonsPerPadInput; ++i) {
      const int other = Bindings.buttons[input][i];
      held = other != button && IsHeld(pad, other);
    }
    if (held == down) InputPadButtonEvent(pad, static_cast<InputPadButton>(input), down);
  }
}

bool IsPadFullscreenChord(const SDL_ControllerButtonEvent& event) {
  if (event.type != SDL_CONTROLLERBUTTONDOWN) return false;
  if (event.button == SDL_CONTROLLER_BUTTON_START) return IsHeld(event.which, SDL_CONTROLLER_BUTTON_BACK);
  if (event.button == SDL_CONTROLLER_BUTTON_BACK) return IsHeld(event.which, SDL_CONTROLLER_BUTTON_START);
  return false;
}
