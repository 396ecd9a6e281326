/*
 * Reads a text file of gamepad mappings and hands each usable line to SDL. The path and a flag for
 * problems already told live in one shared state, so StartSdlPadMappings has to set the path
 * before ReadSdlPadMappings finds anything to read. Each line is trimmed, passed over if it is
 * blank, a comment or for another system, and otherwise counted as added or refused.
 */
#include "hosts/sdl/sdl_pad_mappings.h"

#include <SDL.h>

#include <cstring>

#include "system/report.h"
#include "system/safe_files.h"

namespace {

constexpr size_t LargestMappingsFile = 4u << 20;
// The lines SDL refuses that are said one by one; the rest are counted.
constexpr int ToldLines = 5;

struct PadMappingsState {
  std::string path;
  uint8_t told;  // the file's problems were said
};

PadMappingsState Mappings;

// Whether a line names another system than this one ("platform:Windows,").
bool IsForAnotherSystem(const std::string& line) {
  // A line without the field counts as meant for this system. In "platform:Linux," the text
  // between colon and comma, "Linux", must equal SDL's platform name exactly.
  const size_t at = line.find("platform:");
  if (at == std::string::npos) return false;
  const size_t start = at + std::strlen("platform:");
  const size_t end = line.find(',', start);
  return line.compare(start, end == std::string::npos ? std::string::npos : end - start, SDL_GetPlatform()) != 0;
}

}  // namespace

void StartSdlPadMappings(const std::string& path) {
  Mappings.path = path;
  Mappings.told = 0;
}

int ReadSdlPadMappings() {
  const std::string& path = Mappings.path;
  if (path.empty()) return 0;
  const bool tell = !Mappings.told;
  // Set before the read, so later calls stay silent until StartSdlPadMappings clears it.
  Mappings.told = 1;
  std::string text;
  char why[512];
  switch (ReadWholeFile(path.c_str(), LargestMappingsFile, &text, why, sizeof why)) {
    case WholeFileMissing:
      return 0;
    case WholeFileRefused:
    case WholeFileTooLarge:
      if (tell) ReportFailure("cannot read %s: %s; the pads keep SDL's own mappings", path.c_str(), why);
      return 0;
    case WholeFileRead:
      break;
  }
  int added = 0;
  int refused = 0;
  size_t start = 0;
  for (size_t number = 1; start < text.size(); ++number) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    // Without a final newline end is text.size(), so start passes it and the loop stops.
    start = end + 1;
    const size_t first = line.find_first_not_of(" \t\r");
    if (first == std::string::npos || line[first] == '#') continue;
    // Trimming also drops the carriage return of Windows line ends.
    line = line.substr(first, line.find_last_not_of(" \t\r") - first + 1);
    if (IsForAnotherSystem(line)) continue;
    // c_str() would show SDL only the part before a NUL. SDL returns 0 for a mapping it updated,
    // which counts as added too.
    if (line.find('\0') == std::string::npos && SDL_GameControllerAddMapping(line.c_str()) >= 0) {
      ++added;
      continue;
    }
    if (tell && refused < ToldLines) {
      ReportFailure("%s:%zu: %s; the line is ignored", path.c_str(), number,
                    line.find('\0') != std::string::npos ? "the line holds a NUL byte" : SDL_GetError());
    }
    ++refused;
  }
  if (tell && refused > ToldLines) ReportFailure("%s: %d more lines are ignored", path.c_str(), refused - ToldLines);
  return added;
}
