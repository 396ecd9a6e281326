// Arbitrary bytes as the window's configuration file, and an arbitrary
// window to write back into it: the parser takes any text, the text
// written back reads as that window with every other setting as it was,
// every line it does not set (comments, broken lines) survives byte for
// byte in its place, and writing the same window again changes nothing.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "hosts/sdl/host_config.h"
#include "system/clamp.h"

namespace {

std::vector<std::string> Bodies(const std::string& text) {
  std::vector<std::string> bodies;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    bodies.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return bodies;
}

bool IsBlank(const std::string& text) {
  return text.find_first_not_of(" \t\r") == std::string::npos;
}

// A line that sets nothing: blank, a comment, or one the parser refuses.
bool SetsNothing(const std::string& body) {
  const size_t first = body.find_first_not_of(" \t\r");
  if (first == std::string::npos || body[first] == '#') return true;
  HostConfig scratch = DefaultHostConfig();
  return ParseHostConfig(body, "f", &scratch, nullptr) == 1;
}

int32_t Signed16(const uint8_t* p) {
  return static_cast<int16_t>(p[0] | p[1] << 8);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 10) return 0;
  // The window: sizes from 0 to 65535 (beyond what can be read back as a
  // scale), places of either sign, any volume.
  HostConfigWindow window;
  window.width = data[0] | data[1] << 8;
  window.height = data[2] | data[3] << 8;
  window.x = Signed16(data + 4);
  window.y = Signed16(data + 6);
  window.fullscreen = data[8] & 1;
  window.volume = data[9];
  const std::string text(reinterpret_cast<const char*>(data + 10), size - 10);

  HostConfig before = DefaultHostConfig();
  const int brokenBefore = ParseHostConfig(text, "f", &before, nullptr);
  const std::string written = UpdatedHostConfigText(text, window);
  HostConfig after = DefaultHostConfig();
  const int brokenAfter = ParseHostConfig(written, "f", &after, nullptr);

  // It reads back as the window that was written.
  const int32_t width = Clamp(window.width, 240, 32768);
  const int32_t height = Clamp(window.height, 320, 32768);
  if (after.width > 0) {
    FUZZ_CHECK(after.width == width, after.width);
    FUZZ_CHECK(after.height == height, after.height);
  } else {
    FUZZ_CHECK(after.scale * 240 == width, after.scale);
    FUZZ_CHECK(after.scale * 320 == height, after.scale);
  }
  FUZZ_CHECK(after.havePosition == 1, after.havePosition);
  FUZZ_CHECK(after.x == window.x, after.x);
  FUZZ_CHECK(after.y == window.y, after.y);
  FUZZ_CHECK(after.fullscreen == window.fullscreen, after.fullscreen);
  FUZZ_CHECK(after.volume == (window.volume > 100 ? 100u : window.volume), after.volume);
  // Everything else reads as it did.
  FUZZ_CHECK(after.pauseOnFocusLoss == before.pauseOnFocusLoss, after.pauseOnFocusLoss);
  FUZZ_CHECK(std::memcmp(&after.bindings, &before.bindings, sizeof before.bindings) == 0, 0);
  if (!IsBlank(text)) {
    FUZZ_CHECK(brokenAfter == brokenBefore, brokenAfter);
    // Every line that sets nothing is where it was, byte for byte.
    const std::vector<std::string> in = Bodies(text);
    const std::vector<std::string> out = Bodies(written);
    FUZZ_CHECK(out.size() >= in.size(), out.size());
    for (size_t i = 0; i < in.size(); ++i) {
      if (SetsNothing(in[i])) FUZZ_CHECK(out[i] == in[i], i);
    }
  } else {
    FUZZ_CHECK(brokenAfter == 0, brokenAfter);
  }
  // Written again, the same window changes nothing.
  FUZZ_CHECK(UpdatedHostConfigText(written, window) == written, written.size());
  return 0;
}
