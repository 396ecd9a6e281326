// SDL's keys as Windows virtual-key codes, and the keys the window keeps
// for itself.
#pragma once

#include <SDL.h>

#include <cstdint>

// The Windows virtual-key codes that a key reports of itself while it is
// down: its own code (letters and digits by what they are, the rest by their
// place on a US keyboard, as Windows names them) and the left or right
// modifier beside the generic one. Returns how many codes were written (0 to
// 2). The buttons a key is bound to add their codes (sdl_key_bindings.h).
int VirtualKeysOfSdlKey(SDL_Scancode scancode, SDL_Keycode key, uint32_t codes[2]);

// F11 and Alt+Enter switch fullscreen on and off (pressed, not repeated).
bool IsFullscreenToggle(const SDL_KeyboardEvent& key);
