// The desktop host: the display in a window through SDL2, keyboard, mouse,
// touch and gamepads as the handheld's buttons and stylus, and the wall
// clock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "hosts/sdl/controls_card.h"
#include "hosts/sdl/host_config.h"
#include "input/host_input.h"

// How the window's picture is drawn.
enum SdlRendererChoice {
  // The GPU's renderer when there is a real one; SDL's software renderer
  // when OpenGL is itself drawn in software (Mesa's llvmpipe, softpipe,
  // swrast) or no accelerated renderer opens.
  SdlRendererAuto,
  SdlRendererSoftware,
  SdlRendererGpu,
};

// Whether an OpenGL renderer's name is one of Mesa's drivers that draw on
// the processor (llvmpipe, softpipe, swrast), in any case.
bool NamesSoftwareOpenGl(const char* name);

struct SdlHostOptions {
  int scale;        // 0: the largest whole factor that fits the screen
  bool fullscreen;  // start in fullscreen
  SdlRendererChoice renderer = SdlRendererAuto;
  // The player's configuration, and the file the window is written back to
  // when it closes ("": none).
  HostConfig config = DefaultHostConfig();
  std::string configPath;
  // What the host's own keys need of the program, and the codes of the
  // settings record's buttons.
  InputSetup input = {nullptr, false, true, false};
  InputButtonCodeQuery buttonCode = nullptr;
  SdlTextPainter painter = nullptr;
  // Whether the game's sound switch is on (nullptr: always on), for the
  // notes that say what M and the volume keys did.
  bool (*soundOn)() = nullptr;
  // A line over the picture all along ("REPLAY" while a replay is watched;
  // nullptr: none), and the line the window is held open with when
  // holdAtClose says so as the display closes (the replay ran to its end).
  const char* lastingLine = nullptr;
  const char* heldLine = nullptr;
  bool (*holdAtClose)() = nullptr;
};

// Installs the host. Nothing is opened yet: the window opens when the
// program opens its display (GXOpenDisplay), so that a second start that
// only hands over to the running copy never shows one. On failure writes
// why into error and returns false.
bool StartSdlHost(const SdlHostOptions& options, char* error, size_t errorSize);
void StopSdlHost();

// What the window has done since it opened, for the tests: pictures
// uploaded to the renderer, and frames drawn and presented (an unchanged
// picture is neither uploaded nor drawn again, except to repair the window
// after an expose, a resize, a fullscreen switch or a focus change).
struct SdlPresentCounts {
  uint32_t uploads;
  uint32_t renders;
};
SdlPresentCounts CurrentSdlPresentCounts();
// The name of the renderer in use ("software" where the host scales the
// picture into the window itself, "opengl", ...); "" while the window is
// closed.
const char* CurrentSdlRendererName();

// The presented picture, for a screenshot. Where it lies in the window's
// pixels now (as the configuration's scaling places it; all 0 while the
// window is closed), the game's picture itself at 240 x 320 (0x00RRGGBB,
// without the lines over it; nullptr before the first picture), and that
// picture scaled to width x height as the window scales it (sharp whole
// multiples; other sizes as `scaling = fill` draws them) into pixels, rows
// pitch pixels apart (false when there is no picture).
PictureRect CurrentSdlPicturePlace();
const uint32_t* CurrentSdlPicture();
bool ScaleSdlPicture(uint32_t* pixels, int32_t width, int32_t height, ptrdiff_t pitch);

// Called when the connection to the display breaks. The display library
// cannot go on after that: the handler saves what must be saved, says so
// and ends the process; should it return, the process ends with status 1.
using SdlDisplayLostHandler = void (*)();
void SetSdlDisplayLostHandler(SdlDisplayLostHandler handler);
// The user's session is ending (Windows: WM_ENDSESSION): the handler saves
// and ends the program before the system does.
void SetSdlSessionEndHandler(SdlDisplayLostHandler handler);
