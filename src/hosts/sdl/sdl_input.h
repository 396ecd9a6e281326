// The window's input events translated into the input model: keys by their
// scancodes and the buttons the configuration binds them to, gamepads by
// SDL's controller buttons and axes, the mouse and one finger as the
// stylus on the picture. Works on SDL events alone, so that tests can feed
// it events.
#pragma once

#include <SDL.h>

#include <cstdint>

#include "hosts/sdl/screen_fit.h"

// What the pointer mapping needs of the window, in the pixels of its mouse
// events.
struct SdlInputGeometry {
  int32_t windowWidth;
  int32_t windowHeight;
  PictureRect picture;
};

// Handles one event if it is input; returns whether it was.
bool HandleSdlInputEvent(const SDL_Event& event, const SdlInputGeometry& geometry);
