/*
 * Turns the text of a "name = value" file into a HostConfig and, when the game ends, sets the
 * window's lines in that text again. Reading and writing share one path: Lines splits the text,
 * Meaning judges a line, and ApplySetting checks the value and stores it. The writer runs the same
 * judgement over a scratch config, so a line counts as holding a setting only if the reader would
 * apply it. Lines are applied from top to bottom, so of several good lines for one key the last
 * one wins, and that is the one the writer changes. Both sides go through the same path check and
 * the same size limit.
 */
#include "hosts/sdl/host_config.h"

#include <SDL.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "system/atomic_write.h"
#include "system/clamp.h"
#include "system/safe_files.h"
#include "system/system.h"

namespace {

// The buttons' names in the file, in the settings record's order.
const char* const ButtonNames[InputButtonCount] = {"up", "right", "down", "left", "a", "b", "c", "d"};

// Takes spaces, tabs and CRs off both ends, so a line of a CR LF file reads like one of an LF
// file. An LF is not stripped: Lines has already taken it off.
std::string Trim(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return "";
  const size_t last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

// One line of the file as it stands: its text (a CR before the LF
// included) and its end ("\n", or "" for a last line without one).
struct Line {
  std::string body;
  std::string end;
};

// Body and end of the lines put together again give the text byte for byte, which the writer
// relies on. "a\nb" gives {"a", "\n"} and {"b", ""}; "a\n" gives one line, with no empty one after
// it.
std::vector<Line> Lines(const std::string& text) {
  std::vector<Line> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    const bool ended = end != std::string::npos;
    if (!ended) end = text.size();
    lines.push_back(Line{text.substr(start, end - start), ended ? "\n" : ""});
    // After a last line without LF, end is the text's size, so start goes one past it and the loop
    // ends.
    start = end + 1;
  }
  return lines;
}

// A part of a line as a message shows it: control bytes, backslashes and
// quotes escaped, at most ShownLength bytes of it (cut between characters).
constexpr size_t ShownLength = 200;

// The limit counts bytes of the text before escaping, so what comes out can be longer than
// ShownLength.
std::string Shown(const std::string& text) {
  size_t length = text.size();
  if (length > ShownLength) {
    // If the first byte left out is a UTF-8 continuation byte (10xxxxxx), the cut moves back to
    // the lead byte, so no half character is shown.
    length = ShownLength;
    while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) --length;
  }
  std::string out;
  for (size_t i = 0; i < length; ++i) {
    // Unsigned, since as a negative char a byte from 0x80 up would pass the test below and be
    // escaped as a control byte.
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 || c == 0x7F) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
      out += escaped;
    } else if (c == '\\' || c == '"') {
      out += '\\';
      out += static_cast<char>(c);
    } else {
      out += static_cast<char>(c);
    }
  }
  if (length < text.size()) out += "...";
  return out;
}

// The key of a "key = value" line, or "" for a comment, a blank line or a
// line without "=".
std::string KeyOf(const std::string& line, std::string* value) {
  // On the early returns value is left as it was.
  const std::string trimmed = Trim(line);
  if (trimmed.empty() || trimmed[0] == '#') return "";
  // The first "=" splits the line, so a value may hold further ones, as an address can. "= 5"
  // gives an empty key too, which ApplySetting turns down.
  const size_t equals = trimmed.find('=');
  if (equals == std::string::npos) return "";
  if (value) *value = Trim(trimmed.substr(equals + 1));
  return Trim(trimmed.substr(0, equals));
}

// Takes the whole text as a decimal number or nothing: "12px" stops at the p and is refused. out
// is written only on success, and the callers' bounds fit an int32_t, so the cast loses nothing.
bool ParseNumber(const std::string& text, long low, long high, int32_t* out) {
  // strtol would read an empty text as 0 with nothing left over, which would pass where 0 is in
  // range.
  if (text.empty()) return false;
  char* end = nullptr;
  // strtol sets errno when the number overflows but does not clear it on success, so an old ERANGE
  // would refuse a good number.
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
    // The comma stores the value first and then makes the return true; ApplySetting uses the same
    // form to set a reason and return false.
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
  // "<=" lets an empty text, or the empty piece after a last comma, come through once and be
  // refused as a missing name. "Right, D" is 8 long: start goes 0, 6, 9 and the loop ends with two
  // keys.
  while (start <= text.size()) {
    size_t comma = text.find(',', start);
    if (comma == std::string::npos) comma = text.size();
    const std::string name = Trim(text.substr(start, comma - start));
    const SDL_Keycode key = name.empty() ? SDLK_UNKNOWN : SDL_GetKeyFromName(name.c_str());
    if (key == SDLK_UNKNOWN) {
      *why = name.empty() ? "a key name is missing" : "no key is called '" + Shown(name) + "'";
      return false;
    }
    // Tested before the store, so a fifth name never writes past the array.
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
  // Names must match exactly, while the words of switches and of scaling may be in either case. A
  // value is checked before it is stored, so a refused line leaves what an earlier line or the
  // default gave.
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
    // One of the two is enough to mark a position; the other then keeps the value it had, 0 in the
    // default config.
    config->havePosition = 1;
    return true;
  }
  if (key == "fullscreen" || key == "maximised" || key == "pause-on-focus-loss") {
    uint8_t on = 0;
    if (!ParseSwitch(value, &on)) return *why = key + " takes yes or no", false;
    (key == "fullscreen" ? config->fullscreen : key == "maximised" ? config->maximised : config->pauseOnFocusLoss) = on;
    return true;
  }
  if (key == "scaling") {
    if (SDL_strcasecmp(value.c_str(), "whole") == 0) return config->scaling = ScalingWhole, true;
    if (SDL_strcasecmp(value.c_str(), "fill") == 0) return config->scaling = ScalingFill, true;
    return *why = "scaling takes whole or fill", false;
  }
  if (key == "scores-server") {
    // http:// or https:// (a build without TLS says so when it is used).
    const size_t scheme = value.rfind("http://", 0) == 0 ? 7 : value.rfind("https://", 0) == 0 ? 8 : 0;
    const bool web = scheme > 0 && value.size() > scheme;
    // ">=" keeps a byte for the closing NUL, so the 256-byte field takes at most 255 characters
    // and snprintf never cuts the address.
    if (!web || value.size() >= sizeof config->scoresServer || value.find_first_of(" \t") != std::string::npos) {
      return *why = "scores-server takes an address that starts with http:// or https://", false;
    }
    std::snprintf(config->scoresServer, sizeof config->scoresServer, "%s", value.c_str());
    return true;
  }
  if (key == "ranked") {
    if (!ParseSwitch(value, &config->ranked)) return *why = "ranked takes yes or no", false;
    return true;
  }
  if (key == "player-name") {
    const bool fits = !value.empty() && value.size() < sizeof config->playerName &&
                      value.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 -_.") ==
                          std::string::npos;
    if (!fits) return *why = "player-name takes 1 to 16 letters, digits, spaces, - _ or .", false;
    std::snprintf(config->playerName, sizeof config->playerName, "%s", value.c_str());
    return true;
  }
  if (key == "volume") {
    if (!ParseNumber(value, 0, 100, &number)) return *why = "volume takes a whole number from 0 to 100", false;
    config->volume = static_cast<uint32_t>(number);
    return true;
  }
  for (int button = 0; button < InputButtonCount; ++button) {
    if (key != ButtonNames[button]) continue;
    // Parsed into a local array first, so a bad name halfway through the list leaves the button's
    // earlier keys whole. A good line replaces all of them, with the unused slots set to unknown.
    SDL_Keycode keys[MostKeysPerButton] = {};
    uint8_t count = 0;
    if (!ParseKeys(value, keys, &count, why)) return false;
    std::memcpy(config->bindings.keys[button], keys, sizeof keys);
    config->bindings.count[button] = count;
    return true;
  }
  *why = key.empty() ? "a line needs a name before its =" : "nothing is called '" + Shown(key) + "'";
  return false;
}

std::string Value(int32_t number) {
  return std::to_string(number);
}

// Each line here is a comment, so none counts as holding a setting, and the window's values are
// added below as lines of their own.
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
    "# The window: scale (1 to 16) or width and height, x and y, fullscreen,\n"
    "# maximised.\n"
    "#\n"
    "# How the picture fills the window: whole (whole multiples only, every\n"
    "# pixel sharp, black bars around) or fill (as large as fits, sharp but\n"
    "# for a blend of one pixel where two of the game's pixels meet).\n"
    "# scaling = whole\n"
    "#\n"
    "# Ranked runs on a scores server (nothing is sent unless both are set):\n"
    "# scores-server = http://127.0.0.1:8080\n"
    "# ranked = yes\n"
    "# player-name = Ann\n";

// What one line is to the game: nothing (a comment, a blank line), a
// setting that applies (its key), or a broken line (the reason).
struct LineMeaning {
  bool broken;
  std::string key;  // of a setting that applies
  std::string why;  // of a broken line
};

// Judging a setting also applies it to config; a caller that wants only the key passes a config it
// throws away.
LineMeaning Meaning(const std::string& body, HostConfig* config) {
  const std::string trimmed = Trim(body);
  // Comes first because the number and word checks read C strings: "50", a NUL and more text would
  // pass as 50. A comment with a NUL in it counts as broken too.
  if (trimmed.find('\0') != std::string::npos) return LineMeaning{true, "", "the line holds a NUL byte"};
  if (trimmed.empty() || trimmed[0] == '#') return LineMeaning{false, "", ""};
  if (trimmed.find('=') == std::string::npos) return LineMeaning{true, "", "not a \"name = value\" line"};
  std::string value;
  const std::string key = KeyOf(body, &value);
  std::string why;
  if (!ApplySetting(key, value, config, &why)) return LineMeaning{true, "", why};
  return LineMeaning{false, key, ""};
}

// Keeps the report from showing "\x0D" at the end of a line from a CR LF file.
std::string WithoutCarriageReturn(const std::string& body) {
  return !body.empty() && body.back() == '\r' ? body.substr(0, body.size() - 1) : body;
}

// 1,048,576 bytes, for reading at the start and for writing back alike.
constexpr size_t LargestConfigFile = 1u << 20;

}  // namespace

// What is not set here starts at zero: no size, no position, no server and an empty player name.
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

// A broken line does not stop the ones after it. report may be null: the lines are then only
// counted.
int ParseHostConfig(const std::string& text, const char* name, HostConfig* config, FILE* report) {
  int ignored = 0;
  const std::vector<Line> lines = Lines(text);
  for (size_t i = 0; i < lines.size(); ++i) {
    const LineMeaning meaning = Meaning(lines[i].body, config);
    if (!meaning.broken) continue;
    ++ignored;
    if (report) {
      // Lines are numbered from 1, with comments and blank lines counted, so the number matches
      // what an editor shows.
      std::fprintf(report, "tavoni: %s:%zu: %s; the line is ignored: \"%s\"\n", name, i + 1, meaning.why.c_str(),
                   Shown(WithoutCarriageReturn(lines[i].body)).c_str());
    }
  }
  return ignored;
}

bool ReadHostConfig(const std::string& path, HostConfig* config, FILE* report) {
  char why[512];
  std::string target;
  if (!ResolveWritablePath(path.c_str(), &target, why, sizeof why)) {
    // Only the writing back is given up here; the file is still read below and its settings apply.
    config->leaveFileAlone = 1;
    if (report) std::fprintf(report, "tavoni: %s: %s; it is not written back\n", path.c_str(), why);
  }
  std::string text;
  switch (ReadWholeFile(path.c_str(), LargestConfigFile, &text, why, sizeof why)) {
    case WholeFileMissing:
      // No file is the normal first start: it counts as success, and leaveFileAlone is not set for
      // it.
      return true;
    case WholeFileRefused:
    case WholeFileTooLarge:
      config->leaveFileAlone = 1;
      if (report) {
        std::fprintf(report, "tavoni: cannot read %s: %s; using the defaults, and the file is left as it is\n",
                     path.c_str(), why);
      }
      return false;
    case WholeFileRead:
      break;
  }
  ParseHostConfig(text, path.c_str(), config, report);
  return true;
}

std::string UpdatedHostConfigText(const std::string& text, const HostConfigWindow& window) {
  // A blank text is replaced by the head for a new file before anything else, so the steps below
  // treat both cases alike.
  std::vector<Line> lines = Lines(Trim(text).empty() ? std::string(NewFileHead) : text);
  // The key of each line that applies; the last line of a key is the one
  // that counts, and the one the new value goes in.
  HostConfig scratch = DefaultHostConfig();
  // keys runs beside lines, one entry for each; a comment, a blank line or a broken line has "". A
  // broken "volume" line is therefore kept, and a good one is added at the end.
  std::vector<std::string> keys(lines.size());
  for (size_t i = 0; i < lines.size(); ++i) keys[i] = Meaning(lines[i].body, &scratch).key;
  auto lastLineOf = [&](const char* key) -> long {
    // Tests i before lowering it, so the unsigned index ends at 0 without wrapping.
    for (size_t i = lines.size(); i-- > 0;) {
      if (keys[i] == key) return static_cast<long>(i);
    }
    return -1;
  };
  // The first line decides for the whole file whether added lines end in CR LF.
  const bool crlf = !lines.empty() && !lines[0].body.empty() && lines[0].body.back() == '\r';
  // The same bounds as ApplySetting has, so the next start does not refuse what is written here.
  const int32_t width = Clamp(window.width, 240, 32768);
  const int32_t height = Clamp(window.height, 320, 32768);
  // A whole multiple of the picture that the next start can read back is
  // kept as its scale, unless the file holds a size already.
  const int32_t scale = width / 240;
  // 720 x 960 gives 3 both ways and is written as "scale = 3"; 720 x 640 gives 3 and 2, so width
  // and height are written instead. 4080 x 5440 would be 17, more than the reader takes.
  const bool asScale = width % 240 == 0 && height % 320 == 0 && scale == height / 320 && scale <= 16 &&
                       lastLineOf("width") < 0 && lastLineOf("height") < 0;
  struct Setting {
    const char* key;
    std::string value;  // "": not written
  };
  // The values are worked out before a line is changed, so lastLineOf still sees the file as it
  // was read.
  const Setting settings[] = {
      {"scale", asScale && !window.keepSize ? Value(scale) : ""},
      {"width", asScale || window.keepSize ? "" : Value(width)},
      {"height", asScale || window.keepSize ? "" : Value(height)},
      {"x", Value(Clamp(window.x, -32768, 32768))},
      {"y", Value(Clamp(window.y, -32768, 32768))},
      {"fullscreen", window.keepFullscreen ? "" : window.fullscreen ? "yes" : "no"},
      {"maximised", window.maximised ? "yes" : lastLineOf("maximised") >= 0 ? "no" : ""},
      {"volume", Value(static_cast<int32_t>(window.volume > 100 ? 100 : window.volume))},
  };
  for (const Setting& setting : settings) {
    if (setting.value.empty()) continue;
    const std::string body = std::string(setting.key) + " = " + setting.value;
    const long at = lastLineOf(setting.key);
    if (at >= 0) {
      // The new body replaces the old one together with its CR, so the CR is put back; the line's
      // own end is not touched.
      lines[at].body = body + (crlf || (!lines[at].body.empty() && lines[at].body.back() == '\r') ? "\r" : "");
      continue;
    }
    // Without this, a setting added after a last line with no LF would run on in that same line.
    if (!lines.empty() && lines.back().end.empty()) lines.back().end = "\n";
    lines.push_back(Line{crlf ? body + "\r" : body, "\n"});
    // Keeps keys as long as lines, since lastLineOf reads both by the same index.
    keys.push_back(setting.key);
  }
  std::string out;
  for (const Line& line : lines) out += line.body + line.end;
  return out;
}

// Does not know of leaveFileAlone: the caller has to look at that mark before calling.
bool WriteHostConfig(const std::string& path, const HostConfigWindow& window, std::string* error) {
  char why[512];
  std::string target;
  if (!ResolveWritablePath(path.c_str(), &target, why, sizeof why)) {
    *error = path + " is not written back: " + why;
    return false;
  }
  // The file as it is now: the player may have changed it while the game ran.
  std::string text;
  const WholeFileResult read = ReadWholeFile(target.c_str(), LargestConfigFile, &text, why, sizeof why);
  // A file that is there but cannot be read whole is not replaced, since its other lines would be
  // lost. A missing one is no error, so the first file can be made.
  if (read == WholeFileRefused || read == WholeFileTooLarge) {
    *error = "cannot write back " + path + ": " + why;
    return false;
  }
  const std::string updated = UpdatedHostConfigText(text, window);
  // Goes to the resolved target, the same file that was read above, so a link at path stays a
  // link.
  if (!WriteFileAtomically(target.c_str(), updated.data(), updated.size(), 0600, AtomicMakeFolders, why, sizeof why)) {
    *error = "cannot write " + target + ": " + why;
    return false;
  }
  return true;
}
