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
// then the configuration's size or scale, else the largest scale that fits;
// never larger than the screen it opens on (a scale asked for becomes the
// largest whole one that fits).
WindowPlan PlanWindow(const HostConfig& config, int scaleOption, bool fullscreenOption);

// To be told of every move and resize: keeps the last windowed place and
// size, which fullscreen does not change, and whether it is fullscreen.
void NoteWindowPlace(SDL_Window* window);

// Writes the window's state as last noted and the volume into the
// configuration file (unless it is to be left alone), asking nothing of
// the display: it serves when the display is gone too. False, said on
// stderr and kept in WindowMemoryProblem, when it could not be written.
bool WriteWindowMemory(const HostConfig& config, const std::string& path);
// Notes the window's state and writes it, as the window closes.
void RememberWindow(SDL_Window* window, const HostConfig& config, const std::string& path);
const char* WindowMemoryProblem();
