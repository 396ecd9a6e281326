#include "hosts/sdl/host_config.h"

#include <SDL.h>

#include <cerrno>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "system/system.h"

namespace {

// The buttons' names in the file, in the settings record's order.
const char* const ButtonNames[SdlButtonCount] = {"up", "right", "down", "left", "a", "b", "c", "d"};

std::string Trim(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return "";
  const size_t last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// The key of a "key = value" line, or "" for a comment, a blank line or a
// line without "=".
std::string KeyOf(const std::string& line, std::string* value) {
  const std::string trimmed = Trim(line);
  if (trimmed.empty() || trimmed[0] == '#') return "";
  const size_t equals = trimmed.find('=');
  if (equals == std::string::npos) return "";
  if (value) *value = Trim(trimmed.substr(equals + 1));
  return Trim(trimmed.substr(0, equals));
}

bool ParseNumber(const std::string& text, long low, long high, int32_t* out) {
  if (text.empty()) return false;
  char* end = nullptr;
  errno = 0;
  const long value = std::strtol(text.c_str(), &end, 10);
  if (*end || errno == ERANGE || value < low || value > high) return false;
  *out = static_cast<int32_t>(value);
  return true;
}

bool ParseSwitch(const std::string& text, uint8_t* out) {
  static const char* const on[] = {"yes", "true", "on", "1"};
  static const char* const off[] = {"no", "false", "off", "0"};
  for (const char* word : on) {
    if (SDL_strcasecmp(text.c_str(), word) == 0) return *out = 1, true;
  }
  for (const char* word : off) {
    if (SDL_strcasecmp(text.c_str(), word) == 0) return *out = 0, true;
  }
  return false;
}

// "Right, D": one to four key names as SDL names them.
bool ParseKeys(const std::string& text, SDL_Keycode keys[MostKeysPerButton], uint8_t* count, std::string* why) {
  *count = 0;
  size_t start = 0;
  while (start <= text.size()) {
    size_t comma = text.find(',', start);
    if (comma == std::string::npos) comma = text.size();
    const std::string name = Trim(text.substr(start, comma - start));
    const SDL_Keycode key = name.empty() ? SDLK_UNKNOWN : SDL_GetKeyFromName(name.c_str());
    if (key == SDLK_UNKNOWN) {
      *why = name.empty() ? "a key name is missing" : "no key is called '" + name + "'";
      return false;
    }
    if (*count == MostKeysPerButton) {
      *why = "at most " + std::to_string(MostKeysPerButton) + " keys for one button";
      return false;
    }
    keys[(*count)++] = key;
    start = comma + 1;
  }
  return true;
}

// Applies one "key = value"; false with the reason when it cannot.
bool ApplySetting(const std::string& key, const std::string& value, HostConfig* config, std::string* why) {
  int32_t number = 0;
  if (key == "scale") {
    if (!ParseNumber(value, 1, 16, &number)) return *why = "scale takes a whole number from 1 to 16", false;
    config->scale = number;
    return true;
  }
  if (key == "width" || key == "height") {
    const long least = key == "width" ? 240 : 320;
    if (!ParseNumber(value, least, 32768, &number)) {
      return *why = key + " takes a whole number of pixels from " + std::to_string(least), false;
    }
    (key == "width" ? config->width : config->height) = number;
    return true;
  }
  if (key == "x" || key == "y") {
    if (!ParseNumber(value, -32768, 32768, &number)) return *why = key + " takes a whole number of pixels", false;
    (key == "x" ? config->x : config->y) = number;
    config->havePosition = 1;
    return true;
  }
  if (key == "fullscreen" || key == "pause-on-focus-loss") {
    uint8_t on = 0;
    if (!ParseSwitch(value, &on)) return *why = key + " takes yes or no", false;
    (key == "fullscreen" ? config->fullscreen : config->pauseOnFocusLoss) = on;
    return true;
  }
  if (key == "volume") {
    if (!ParseNumber(value, 0, 100, &number)) return *why = "volume takes a whole number from 0 to 100", false;
    config->volume = static_cast<uint32_t>(number);
    return true;
  }
  for (int button = 0; button < SdlButtonCount; ++button) {
    if (key != ButtonNames[button]) continue;
    SDL_Keycode keys[MostKeysPerButton] = {};
    uint8_t count = 0;
    if (!ParseKeys(value, keys, &count, why)) return false;
    std::memcpy(config->bindings.keys[button], keys, sizeof keys);
    config->bindings.count[button] = count;
    return true;
  }
  *why = key.empty() ? "a line needs a name before its =" : "nothing is called '" + key + "'";
  return false;
}

std::string Value(int32_t number) {
  return std::to_string(number);
}

const char NewFileHead[] =
    "# tavoni's window, sound and keys. Each line is \"name = value\"; a line\n"
    "# that starts with # is a comment. The game writes the window's place,\n"
    "# size and fullscreen state and the volume back here when it ends, and\n"
    "# keeps every other line as it stands.\n"
    "#\n"
    "# Open the menu when the window loses the focus during a run (yes or no).\n"
    "# pause-on-focus-loss = yes\n"
    "#\n"
    "# The keys of the eight buttons, by the names SDL gives them; up to four\n"
    "# keys each, separated by commas (for example: right = Right, D).\n"
    "# up = Up\n"
    "# right = Right\n"
    "# down = Down\n"
    "# left = Left\n"
    "# a = Z\n"
    "# b = X\n"
    "# c = C\n"
    "# d = V\n"
    "#\n"
    "# The window: scale (1 to 16) or width and height, x and y, fullscreen.\n";

}  // namespace

HostConfig DefaultHostConfig() {
  HostConfig config = {};
  config.pauseOnFocusLoss = 1;
  config.volume = 100;
  config.bindings = DefaultSdlKeyBindings();
  return config;
}

std::string DefaultHostConfigPath() {
  char folder[4000];
  if (GetConfigFolder(folder, sizeof folder) == 0) return "";
  return std::string(folder) + PathSeparator + "tavoni.conf";
}

int ParseHostConfig(const std::string& text, const char* name, HostConfig* config, FILE* report) {
  int ignored = 0;
  const std::vector<std::string> lines = Lines(text);
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string trimmed = Trim(lines[i]);
    if (trimmed.empty() || trimmed[0] == '#') continue;
    std::string value;
    const std::string key = KeyOf(lines[i], &value);
    std::string why;
    if (trimmed.find('=') == std::string::npos) {
      why = "not a \"name = value\" line";
    } else if (ApplySetting(key, value, config, &why)) {
      continue;
    }
    ++ignored;
    if (report) std::fprintf(report, "tavoni: %s:%zu: %s; the line is ignored\n", name, i + 1, why.c_str());
  }
  return ignored;
}

namespace {

// The whole file, through the system's file calls (UTF-8 names on every
// system); false with errno set when it cannot be read.
bool ReadText(const std::string& path, std::string* text) {
  const HANDLE file = CreateFile(path.c_str(), GENERIC_READ, OPEN_EXISTING);
  if (file == INVALID_HANDLE_VALUE) return false;
  char buffer[4096];
  DWORD n = 0;
  bool ok = true;
  // A configuration is a few lines; a huge file is not one.
  while ((ok = ReadFile(file, buffer, sizeof buffer, &n)) && n > 0 && text->size() < (1u << 20)) {
    text->append(buffer, n);
    if (n < sizeof buffer) break;
  }
  const int why = errno;
  CloseHandle(file);
  errno = why;
  return ok;
}

}  // namespace

bool ReadHostConfig(const std::string& path, HostConfig* config, FILE* report) {
  std::string text;
  if (!ReadText(path, &text)) {
    if (errno == ENOENT) return true;
    if (report) std::fprintf(report, "tavoni: cannot read %s: %s\n", path.c_str(), std::strerror(errno));
    return false;
  }
  ParseHostConfig(text, path.c_str(), config, report);
  return true;
}

std::string UpdatedHostConfigText(const std::string& text, const HostConfigWindow& window) {
  std::vector<std::string> lines = Lines(text);
  if (Trim(text).empty()) lines = Lines(NewFileHead);
  // A window of a whole multiple of the picture is kept as its scale.
  const bool whole = window.width % 240 == 0 && window.height % 320 == 0 && window.width / 240 == window.height / 320;
  struct Setting {
    const char* key;
    std::string value;  // "" : the line goes
  };
  const Setting settings[] = {
      {"scale", whole ? Value(window.width / 240) : ""},
      {"width", whole ? "" : Value(window.width)},
      {"height", whole ? "" : Value(window.height)},
      {"x", Value(window.x)},
      {"y", Value(window.y)},
      {"fullscreen", window.fullscreen ? "yes" : "no"},
      {"volume", Value(static_cast<int32_t>(window.volume))},
  };
  for (const Setting& setting : settings) {
    bool placed = false;
    for (size_t i = lines.size(); i-- > 0;) {
      if (KeyOf(lines[i], nullptr) != setting.key) continue;
      if (setting.value.empty() || placed) {
        lines.erase(lines.begin() + static_cast<long>(i));
      } else {
        lines[i] = std::string(setting.key) + " = " + setting.value;
        placed = true;
      }
    }
    if (!placed && !setting.value.empty()) lines.push_back(std::string(setting.key) + " = " + setting.value);
  }
  std::string out;
  for (const std::string& line : lines) out += line + "\n";
  return out;
}

bool WriteHostConfig(const std::string& path, const HostConfigWindow& window, std::string* error) {
  std::string text;
  ReadText(path, &text);
  const std::string updated = UpdatedHostConfigText(text, window);
  // Every missing folder above the file.
  for (size_t slash = path.find_first_of("/\\", 1); slash != std::string::npos;
       slash = path.find_first_of("/\\", slash + 1)) {
    CreateDirectory(path.substr(0, slash).c_str());
  }
  char temporary[4096 + 8];
  const HANDLE file = CreateTemporaryFile(path.c_str(), 0600, temporary, sizeof temporary);
  if (file == INVALID_HANDLE_VALUE) {
    *error = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  DWORD written = 0;
  const DWORD size = static_cast<DWORD>(updated.size());
  const bool complete = WriteFile(file, updated.data(), size, &written) && written == size && FlushFileBuffers(file);
  const int why = errno;
  const bool closed = CloseHandle(file);
  if (!complete || !closed || !MoveFileEx(temporary, path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    *error = "cannot write " + path + ": " + std::strerror(complete && closed ? errno : why);
    DeleteFile(temporary);
    return false;
  }
  return true;
}
