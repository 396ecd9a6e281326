/*
 * Turns a dump of the X screen into RGB pixels and plays scripted input on the virtual host to get
 * the picture that should be there. ParseXwd fills the Screenshot and Headless the Picture;
 * Mismatches lays one over the other. A second path records a session, plays it headless for a
 * hash per frame, and holds the lines of a watched replay against them. The virtual display and
 * input belong to the whole process, so headless sessions run one after another.
 */
#include "desktop_support.h"

#include <cstdlib>

#include "app/launch_options.h"
#include "app/session_runner.h"
#include "game/game_reset.h"
#include "gfx/blitter.h"
#include "hosts/virtual/virtual_host.h"
#include "platform/menu_layout.h"
#include "platform/shell.h"
#include "system/system.h"

namespace {

// Reads bytes offset to offset + 3; the caller checks the length. Going through uint8_t keeps a
// char of 0x80 or more from being sign-extended.
uint32_t Big32(const std::string& data, size_t offset) {
  const auto* p = reinterpret_cast<const uint8_t*>(data.data() + offset);
  return static_cast<uint32_t>(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3];
}

// An 8-bit channel out of a pixel, by its mask.
uint32_t Channel(uint32_t pixel, uint32_t mask) {
  // Without a set bit the loop below would find no place to stop.
  if (!mask) return 0;
  int shift = 0;
  while (!(mask >> shift & 1)) ++shift;
  // The mask 0xF800 gives shift 11 and top 31, so a channel value of 31 becomes 255 and 16 becomes
  // 131.
  const uint32_t top = mask >> shift;
  return ((pixel & mask) >> shift) * 255 / top;
}

struct Capture {
  uint32_t at;
  Picture picture;
};

// Runs as the session's observe hook. If the count does not reach capture.at, the picture keeps
// the zeros Headless filled it with.
void CapturePicture(uint32_t presents, void* context) {
  Capture& capture = *static_cast<Capture*>(context);
  if (presents == capture.at) {
    VirtualPicture(capture.picture.data());
    VirtualCloseWindow();
  }
}

}  // namespace

// On false the shot is left as it was; Shoot then returns width 0, and WaitForPicture takes
// another.
bool ParseXwd(const std::string& data, Screenshot* shot) {
  if (data.size() < 100) return false;
  const uint32_t headerSize = Big32(data, 0);
  const uint32_t format = Big32(data, 8);
  const uint32_t width = Big32(data, 16);
  const uint32_t height = Big32(data, 20);
  const uint32_t byteOrder = Big32(data, 28);
  const uint32_t bitsPerPixel = Big32(data, 44);
  const uint32_t bytesPerLine = Big32(data, 48);
  const uint32_t masks[3] = {Big32(data, 56), Big32(data, 60), Big32(data, 64)};
  const uint32_t colours = Big32(data, 76);
  const size_t start = headerSize + static_cast<size_t>(colours) * 12;
  if (format != 2 || (bitsPerPixel != 32 && bitsPerPixel != 24)) return false;
  if (data.size() < start + static_cast<size_t>(bytesPerLine) * height) return false;
  shot->width = static_cast<int32_t>(width);
  shot->height = static_cast<int32_t>(height);
  shot->pixels.resize(static_cast<size_t>(width) * height);
  const size_t bytes = bitsPerPixel / 8;
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      const auto* p = reinterpret_cast<const uint8_t*>(data.data() + start + y * bytesPerLine + x * bytes);
      uint32_t pixel = 0;
      for (size_t i = 0; i < bytes; ++i) {
        // Byte order 0 puts the lowest byte first. With 32 bits, byte 0 is then shifted by 0,
        // otherwise by 24.
        pixel |= static_cast<uint32_t>(p[i]) << (byteOrder == 0 ? 8 * i : 8 * (bytes - 1 - i));
      }
      shot->pixels[y * width + x] = Channel(pixel, masks[0]) << 16 | Channel(pixel, masks[1]) << 8 |
                                    Channel(pixel, masks[2]);
    }
  }
  return true;
}

// Counts a picture pixel once, however many of its screen pixels are wrong. With the placement at
// (10, 20) and scale 2, pixel (3, 4) covers the screen from (16, 28) to (17, 29).
int32_t Mismatches(const Screenshot& shot, const Placement& at, const Picture& expected, const Region& region) {
  int32_t wrong = 0;
  for (int32_t y = region.y; y < region.y + region.height; ++y) {
    for (int32_t x = region.x; x < region.x + region.width; ++x) {
      bool same = true;
      for (int32_t dy = 0; dy < at.scale && same; ++dy) {
        for (int32_t dx = 0; dx < at.scale && same; ++dx) {
          const int32_t sx = at.x + x * at.scale + dx;
          const int32_t sy = at.y + y * at.scale + dy;
          // The bounds come before At, which checks none; a pixel off the screen counts as wrong.
          same = sx >= 0 && sy >= 0 && sx < shot.width && sy < shot.height &&
                 shot.At(sx, sy) == expected[static_cast<size_t>(y) * 240 + x];
        }
      }
      wrong += same ? 0 : 1;
    }
  }
  return wrong;
}

Picture Headless(const std::string& dataHome, DisplayKind kind, const std::vector<ScriptStep>& steps, uint32_t at) {
  GXCloseInput();
  GXCloseDisplay();
  Capture capture = {at, Picture(240 * 320, 0)};
  SessionHooks hooks;
  hooks.observe = CapturePicture;
  hooks.context = &capture;
  hooks.display = kind;
  RunSession(dataHome, steps, at + 1, nullptr, hooks);
  return capture.picture;
}

Picture HeadlessRunStarted(const std::string& dataHome) {
  return Headless(dataHome, DisplayColor, {{3, ScriptStep::KeyDown, 0xC1, 0}, {4, ScriptStep::KeyUp, 0xC1, 0}}, 6);
}

// No PenUp follows the second PenDown, so the row is still held when the picture is taken at 8.
Picture HeadlessMenuOnReset(const std::string& dataHome) {
  return Headless(dataHome, DisplayColor,
                  {{3, ScriptStep::PenDown, CornerX, CornerY},
                   {4, ScriptStep::PenUp, 0, 0},
                   {6, ScriptStep::PenMove, MenuStylusX, MenuStylusY(MenuFirstRow)},
                   {6, ScriptStep::PenDown, MenuStylusX, MenuStylusY(MenuFirstRow)}},
                  8);
}

namespace {

// Lines "FRAME HASH" of a --hashes file, in their order.
std::vector<std::pair<uint32_t, std::string>> HashLines(const std::string& text) {
  std::vector<std::pair<uint32_t, std::string>> lines;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(at, end - at);
    const size_t space = line.find(' ');
    if (space != std::string::npos) lines.emplace_back(std::stoul(line.substr(0, space)), line.substr(space + 1));
    at = end + 1;
  }
  return lines;
}

}  // namespace

bool RecordHeadless(const std::string& path, uint32_t frames, uint64_t restlessSeed) {
  LaunchOptions options;
  options.headless = true;
  options.frames = frames;
  options.randomInput = restlessSeed != 0;
  options.randomSeed = restlessSeed;
  options.recordPath = path;
  const int status = RunHeadless(options);
  EXPECT_EQ(status, 0) << "recording " << path;
  return status == 0;
}

std::map<uint32_t, std::string> HeadlessHashes(const std::string& replayPath, const std::string& hashesPath) {
  LaunchOptions played;
  played.headless = true;
  played.replayPath = replayPath;
  played.hashesPath = hashesPath;
  EXPECT_EQ(RunHeadless(played), 0) << "playing " << replayPath;
  std::map<uint32_t, std::string> hashes;
  for (const auto& line : HashLines(ReadText(hashesPath))) hashes[line.first] = line.second;
  return hashes;
}

// Stops at the first wrong frame, so one fault does not add a failure for each line after it.
// Going back shows as a number not above the one before, as 30 in 40, 41, 30.
std::vector<uint32_t> ExpectEveryFrameTheRunsOwn(const std::string& watchedHashes,
                                                 const std::map<uint32_t, std::string>& expected, uint32_t lastFrame) {
  const auto watched = HashLines(watchedHashes);
  std::vector<uint32_t> shown;
  EXPECT_FALSE(watched.empty());
  bool wentBack = false;
  for (size_t i = 0; i < watched.size(); ++i) {
    const auto found = expected.find(watched[i].first);
    if (found == expected.end() || found->second != watched[i].second) {
      ADD_FAILURE() << "frame " << watched[i].first << " (line " << i << ") is not the replay's";
      return shown;
    }
    if (i > 0 && watched[i].first <= watched[i - 1].first) wentBack = true;
    shown.push_back(watched[i].first);
  }
  EXPECT_TRUE(wentBack) << "Left never wound the replay back";
  // The EXPECT above does not end the function, and back() needs an element.
  if (!watched.empty()) {
    EXPECT_EQ(watched.back().first, lastFrame);
  }
  return shown;
}

// The values stand 4 bytes apart: the delay at 0, the eight keys at 8 to 36, the sound switch at
// 40.
std::vector<uint8_t> DefaultSettingsFile() {
  std::vector<uint8_t> expected(44, 0);
  expected[0] = 19;
  expected[4] = 0x13;
  const uint8_t keys[] = {0x26, 0x27, 0x28, 0x25, 0xC1, 0xC2, 0xC3, 0xC4};
  for (int i = 0; i < 8; ++i) expected[8 + 4 * i] = keys[i];
  expected[40] = 1;
  return expected;
}

int StateValue(const std::string& json, const std::string& name) {
  const size_t at = json.find("\"" + name + "\": ");
  if (at == std::string::npos) return -1;
  // Skips the name, its two quotes, the colon and the space: 9 + 4 = 13 characters for GameState.
  return std::atoi(json.c_str() + at + name.size() + 4);
}
