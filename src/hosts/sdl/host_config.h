// The desktop host's own configuration file, tavoni.conf: the window as it
// was left, the pause on focus loss, the volume and the keys of the eight
// buttons, and the scores server. Plain "key = value" lines; a line that starts with # is a
// comment. The game's 44-byte settings file is not touched by any of it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "hosts/sdl/screen_fit.h"
#include "hosts/sdl/sdl_key_bindings.h"

struct HostConfig {
  int32_t scale;   // 0: not given
  int32_t width;   // with height: the window's inner size; 0: not given
  int32_t height;
  int32_t x;       // the window's position, when havePosition
  int32_t y;
  uint8_t havePosition;
  uint8_t fullscreen;
  uint8_t maximised;
  uint8_t pauseOnFocusLoss;
  PictureScaling scaling;  // whole multiples (the default) or fill
  uint32_t volume;  // 0 to 100
  SdlKeyBindings bindings;
  // The scores server (an http:// or https:// address; "": none), whether
  // the window's sessions are ranked there, and the player's name on it
  // ("": the login name).
  char scoresServer[256];
  uint8_t ranked;
  char playerName[17];
  // The file could not be used at the start (not a regular file, not
  // readable, too large, or a link the game does not write through): it is
  // left as it is at the end.
  uint8_t leaveFileAlone;
};

HostConfig DefaultHostConfig();

// $XDG_CONFIG_HOME/tavoni/tavoni.conf, else ~/.config/tavoni/tavoni.conf;
// "" when neither can be found.
std::string DefaultHostConfigPath();

// Applies the lines of text over config. Every line that cannot be used (a
// NUL byte in it breaks it too) is reported on report as "tavoni: NAME:LINE:
// why; the line is ignored: "the line"" (its control bytes escaped, cut at
// 200 characters) and left out; the others apply. Returns how many lines
// were left out.
int ParseHostConfig(const std::string& text, const char* name, HostConfig* config, FILE* report);

// Reads the file over config; a missing file changes nothing. A file that
// is not a regular file, cannot be read or holds more than 1 MiB is never
// opened or refused whole: said on report, the defaults stand, it is marked
// to be left alone, and false is returned. A link that is not to a regular
// file of the player's is marked to be left alone too (said on report).
bool ReadHostConfig(const std::string& path, HostConfig* config, FILE* report);

// What the host writes back at the end: the window and the volume.
struct HostConfigWindow {
  int32_t width;
  int32_t height;
  int32_t x;
  int32_t y;
  uint8_t fullscreen;
  uint32_t volume;
  // Chosen on the command line for this start only: the file's own lines
  // for the size (scale, width, height) or for fullscreen stay as they are.
  uint8_t keepSize = 0;
  uint8_t keepFullscreen = 0;
  // Maximised: written as "maximised = yes"; "no" only where the file
  // has the line already.
  uint8_t maximised = 0;
};

// The file's text with the window's lines set to window: the last line
// that sets each of them gets the new value in place (with its CR LF end in
// a CR LF file), a missing one is added at the end, and every other line is
// kept byte for byte. The size goes in as width and height, or as a scale
// of 1 to 16 when it is a whole multiple and the file holds no size. An
// empty text gives a new file that explains itself.
std::string UpdatedHostConfigText(const std::string& text, const HostConfigWindow& window);

// Writes UpdatedHostConfigText of the file into place through the atomic
// write (its mode kept). A link is written where it points when that is a
// regular file of the player's, else not at all. The folder is made when
// missing. False, with why in error, when it was not written.
bool WriteHostConfig(const std::string& path, const HostConfigWindow& window, std::string* error);
