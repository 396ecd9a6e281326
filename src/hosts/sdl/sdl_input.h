// The desktop's input turned into the handheld's: keys into virtual-key
// codes, gamepads into the pad and the buttons, the mouse and touch into the
// stylus messages of the main window. Works on SDL events alone, so that it
// can be fed events in tests.
#pragma once

#include <SDL.h>

#include <cstdint>

#include "hosts/sdl/screen_fit.h"
#include "platform/menu_icon.h"

// What the pointer mapping needs of the window, in the pixels of its mouse
// events.
struct SdlInputGeometry {
  int32_t windowWidth;
  int32_t windowHeight;
  PictureRect picture;
};

// The Windows virtual-key codes that a key reports while it is down: its
// own code (letters and digits by what they are, the rest by their place on
// a US keyboard, as Windows names them), the left or right modifier beside
// the generic one, and for Z, X, C and V the action buttons A to D (0xC1 to
// 0xC4) as well. Returns how many codes were written (0 to 2).
int VirtualKeysOfSdlKey(SDL_Scancode scancode, SDL_Keycode key, uint32_t codes[2]);

// F11 and Alt+Enter switch fullscreen on and off (pressed, not repeated).
bool IsFullscreenToggle(const SDL_KeyboardEvent& key);

// Forgets every held key, button and pointer (no messages).
void ResetSdlInput();

// To be called at the start of every pump, before its events. A pen that
// went down and up within one pump (a quick click, a menu-icon tap) is
// lifted here, in the next pump, so that the game sees every touch.
void BeginSdlInputPump();

// Handles one event if it is input; returns whether it was.
bool HandleSdlInputEvent(const SDL_Event& event, const SdlInputGeometry& geometry);

// Lets go of everything held (the window lost the focus).
void ReleaseSdlInput();

// Closes the gamepads that are open.
void CloseSdlGamepads();
