// The keys that press each of the eight buttons in the window, as the
// configuration file binds them by SDL's key names.
#pragma once

#include <SDL.h>

#include <cstdint>

#include "input/key_holds.h"

constexpr int MostKeysPerButton = 4;

// The keys that press each button: by default the arrows and Z, X, C, V,
// with Space and Return beside Z for button A.
struct SdlKeyBindings {
  SDL_Keycode keys[InputButtonCount][MostKeysPerButton];
  uint8_t count[InputButtonCount];
};
SdlKeyBindings DefaultSdlKeyBindings();
void SetSdlKeyBindings(const SdlKeyBindings& bindings);
SdlKeyBindings CurrentSdlKeyBindings();
// Whether the key is bound to the button.
bool IsSdlKeyBound(SDL_Keycode key, int button);
// The buttons the key is bound to, as InputButtonBit.
uint32_t SdlButtonsOfKey(SDL_Keycode key);
