// The pad buttons that work each of the game's pad inputs in the window, as
// the configuration file binds them by SDL's names for a standard pad's
// buttons (pad-a = A, pad-menu = Start), and the pad's own fullscreen
// switch: Back and Start held together.
#pragma once

#include <SDL.h>

#include <cstdint>

#include "input/host_input.h"

constexpr int MostButtonsPerPadInput = 4;

// For each pad input (InputPadButton) the SDL controller buttons that press
// it: by default the D-pad, A, B, X, Y and Start as their namesakes.
struct SdlPadBindings {
  int8_t buttons[InputPadButtonCount][MostButtonsPerPadInput];
  uint8_t count[InputPadButtonCount];
};
SdlPadBindings DefaultSdlPadBindings();
void SetSdlPadBindings(const SdlPadBindings& bindings);

// The configuration's name of a pad input: pad-up, pad-down, pad-left,
// pad-right, pad-a, pad-b, pad-c, pad-d (the buttons A to D) and pad-menu.
const char* SdlPadInputName(int input);

// A controller button of the pad went down or up: every input it is bound
// to hears of it (an input is let go when none of its buttons is held).
void HandleSdlPadButton(SDL_JoystickID pad, uint8_t button, bool down);

// Whether this press completes Back + Start held together on its pad.
bool IsPadFullscreenChord(const SDL_ControllerButtonEvent& event);
