#include "hosts/sdl/sdl_key_bindings.h"

namespace {

SdlKeyBindings Bindings = DefaultSdlKeyBindings();

}  // namespace

SdlKeyBindings DefaultSdlKeyBindings() {
  SdlKeyBindings bindings = {};
  const SDL_Keycode keys[InputButtonCount] = {SDLK_UP, SDLK_RIGHT, SDLK_DOWN, SDLK_LEFT, SDLK_z, SDLK_x, SDLK_c, SDLK_v};
  for (int button = 0; button < InputButtonCount; ++button) {
    bindings.keys[button][0] = keys[button];
    bindings.count[button] = 1;
  }
  // Space and Return are the keys a player tries first to start a run; in
  // the menu they act on an entry all the same.
  bindings.keys[InputButtonA][1] = SDLK_SPACE;
  bindings.keys[InputButtonA][2] = SDLK_RETURN;
  bindings.count[InputButtonA] = 3;
  return bindings;
}

void SetSdlKeyBindings(const SdlKeyBindings& bindings) {
  Bindings = bindings;
}

SdlKeyBindings CurrentSdlKeyBindings() {
  return Bindings;
}

bool IsSdlKeyBound(SDL_Keycode key, int button) {
  if (button < 0 || button >= InputButtonCount || key == SDLK_UNKNOWN) return false;
  for (int i = 0; i < Bindings.count[button] && i < MostKeysPerButton; ++i) {
    if (Bindings.keys[button][i] == key) return true;
  }
  return false;
}

uint32_t SdlButtonsOfKey(SDL_Keycode key) {
  uint32_t buttons = 0;
  for (int button = 0; button < InputButtonCount; ++button) {
    if (IsSdlKeyBound(key, button)) buttons |= InputButtonBit(button);
  }
  return buttons;
}
