// The desktop host's own configuration file, tavoni.conf: the window as it
// was left, the pause on focus loss, the volume and the keys of the eight
// buttons. Plain "key = value" lines; a line that starts with # is a
// comment. The game's 44-byte settings file is not touched by any of it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "hosts/sdl/sdl_key_bindings.h"

struct HostConfig {
  int32_t scale;   // 0: not given
  int32_t width;   // with height: the window's inner size; 0: not given
  int32_t height;
  int32_t x;       // the window's position, when havePosition
  int32_t y;
  uint8_t havePosition;
  uint8_t fullscreen;
  uint8_t pauseOnFocusLoss;
  uint32_t volume;  // 0 to 100
  SdlKeyBindings bindings;
};

HostConfig DefaultHostConfig();

// $XDG_CONFIG_HOME/tavoni/tavoni.conf, else ~/.config/tavoni/tavoni.conf;
// "" when neither can be found.
std::string DefaultHostConfigPath();

// Applies the lines of text over config. Every line that cannot be used is
// reported on report as "tavoni: NAME:LINE: why" and left out; the others
// apply. Returns how many lines were left out.
int ParseHostConfig(const std::string& text, const char* name, HostConfig* config, FILE* report);

// Reads the file over config; a missing file changes nothing. Returns false
// (said on report) when it exists and cannot be read.
bool ReadHostConfig(const std::string& path, HostConfig* config, FILE* report);

// What the host writes back at the end: the window and the volume.
struct HostConfigWindow {
  int32_t width;
  int32_t height;
  int32_t x;
  int32_t y;
  uint8_t fullscreen;
  uint32_t volume;
};

// The file's text with the window's lines set to window, every other line
// (comments, keys, lines it cannot read) kept as it stands. An empty text
// gives a new file that explains itself.
std::string UpdatedHostConfigText(const std::string& text, const HostConfigWindow& window);

// Writes UpdatedHostConfigText of the file into place: to a temporary file
// beside it, flushed, then renamed over it. The folder is made when missing.
bool WriteHostConfig(const std::string& path, const HostConfigWindow& window, std::string* error);
