// The window as the player left it: where it opens at the next start (from
// the host's configuration), kept on a screen that is there now, and what
// is written back when it closes.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>

#include "hosts/sdl/host_config.h"

struct WindowRect {
  int32_t x;
  int32_t y;
  int32_t width;
  int32_t height;
};

// The window moved and shrunk as little as needed to lie wholly inside the
// usable area, never smaller than the picture's 240 x 320.
WindowRect KeepOnScreen(const WindowRect& window, const WindowRect& usable);

struct WindowPlan {
  WindowRect rect;  // x and y are SDL_WINDOWPOS_CENTERED without a position
  bool fullscreen;
};

// Where and how large the window opens: the command line's scale first,
// then the configuration's size or scale, else the largest scale that fits.
WindowPlan PlanWindow(const HostConfig& config, int scaleOption, bool fullscreenOption);

// To be told of every move and resize: keeps the last windowed place and
// size, which fullscreen does not change.
void NoteWindowPlace(SDL_Window* window);

// Writes the window's state and the volume into the configuration file.
void RememberWindow(SDL_Window* window, const std::string& path);
