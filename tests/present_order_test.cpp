// The present writes the display in whatever order runs fastest through
// memory; on every layout the display must end exactly as the store-by-store
// rules leave it, and where pixels share bytes the later one must win.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "gfx/blitter.h"
#include "platform/shell.h"
#include "system/gx.h"
#include "test_support.h"

namespace {

// The rules for a 16-bit display of other pitches: round both pitches down
// to even, start at base (base + 640 for a negative vertical pitch), rows in
// order, pixels in order.
void PlainPresent16(uint8_t* base, const uint16_t* frame, int32_t xPitch, int32_t yPitch) {
  xPitch = (xPitch >> 1) * 2;
  yPitch = (yPitch >> 1) * 2;
  uint8_t* rowStart = yPitch < 0 ? base + 640 : base;
  for (int32_t y = 0; y < 320; ++y) {
    for (int32_t x = 0; x < 240; ++x) {
      const uint16_t pixel = frame[240 * y + x];
      uint8_t* out = rowStart + static_cast<ptrdiff_t>(x) * xPitch;
      out[0] = static_cast<uint8_t>(pixel);
      out[1] = static_cast<uint8_t>(pixel >> 8);
    }
    rowStart += yPitch;
  }
}

uint8_t Level4(uint16_t p) {
  return static_cast<uint8_t>((((p >> 11) & 31) + ((p >> 5) & 63) + (p & 31)) >> 3);
}

void PlainPresent4(uint8_t* base, const uint16_t* frame) {
  for (int32_t line = 0; line < 240; ++line) {
    for (int32_t j = 0; j < 160; ++j) {
      base[160 * line + j] = static_cast<uint8_t>(Level4(frame[240 * (319 - 2 * j) + line]) << 4 |
                                                  Level4(frame[240 * (318 - 2 * j) + line]));
    }
  }
}

void PlainPresent2(uint8_t* base, const uint16_t* frame, int32_t yPitch) {
  const int32_t stride = 60 + 4 * ((yPitch - 60) >> 2);
  for (int32_t y = 0; y < 320; ++y) {
    for (int32_t k = 0; k < 60; ++k) {
      uint8_t byte = 0;
      for (int32_t i = 0; i < 4; ++i) byte = static_cast<uint8_t>(byte << 2 | frame[240 * y + 4 * k + i] >> 14);
      base[stride * y + k] = byte;
    }
  }
}

class PresentOrderTest : public DeviceTest {
 protected:
  // Opens the display memory of the kind, with the given properties in
  // place of the kind's own, and a random frame with every bit pattern.
  void Open(DisplayKind kind, int32_t bpp, int32_t xPitch, int32_t yPitch, uint32_t seed) {
    GXCloseDisplay();
    SelectDisplayKind(kind);
    GXOpenDisplay(nullptr, GX_FULLSCREEN);
    PlatformState.display = DisplayInfo{bpp, xPitch, yPitch};
    std::mt19937 random(seed);
    for (int32_t i = 0; i < 240 * 320; ++i) BackBuffer[i] = static_cast<uint16_t>(random());
    const DisplayMemoryView view = CurrentDisplayMemory();
    // Something there before, which a present that skips a byte would show.
    std::memset(const_cast<uint8_t*>(view.memory), 0x5A, view.size);
    expected_.assign(view.memory, view.memory + view.size);
    baseOffset_ = static_cast<size_t>(view.base - view.memory);
  }

  uint8_t* ExpectedBase() { return expected_.data() + baseOffset_; }

  bool DisplayIsExpected() const {
    const DisplayMemoryView view = CurrentDisplayMemory();
    return std::equal(view.memory, view.memory + view.size, expected_.begin());
  }

  std::vector<uint8_t> expected_;
  size_t baseOffset_ = 0;
};

}  // namespace

TEST_F(PresentOrderTest, SixteenBitLayoutsOfOtherPitchesEndAsStoredPixelByPixel) {
  struct Case {
    DisplayKind memory;  // whose display memory (size and base) it is written into
    int32_t xPitch;
    int32_t yPitch;
  };
  const Case cases[] = {
      // Columns apart: turned in blocks.
      {DisplayLandscape, -640, 2},
      {DisplayColor, 640, 2},
      {DisplayLandscape, -639, 3},  // rounded to -640 and 2
      // Rows apart, two bytes a pixel: row copies.
      {DisplayColor512, 2, 484},
      {DisplayColor512, 2, 510},
      {DisplayColor512, 2, 513},  // rounded to 512
      {DisplayColor512, 3, 500},  // rounded to 2, but not 2 as reported
      // Pixels that meet: one at a time, the later one shows.
      {DisplayColor, 638, 2},
      {DisplayColor, 2, 2},
      {DisplayColor, 4, 4},
      {DisplayColor, 0, 0},
      {DisplayColor, 1, 1},
      {DisplayColor512, 2, 478},
      {DisplayLandscape, -640, 0},
  };
  uint32_t seed = 1;
  for (const Case& c : cases) {
    Open(c.memory, 16, c.xPitch, c.yPitch, seed++);
    PlainPresent16(ExpectedBase(), BackBuffer, c.xPitch, c.yPitch);
    PresentFrame();
    EXPECT_TRUE(DisplayIsExpected()) << "pitches " << c.xPitch << ", " << c.yPitch;
  }
}

TEST_F(PresentOrderTest, GreyDisplaysEndAsStoredPixelByPixel) {
  for (uint32_t seed = 1; seed <= 3; ++seed) {
    Open(DisplayGray4, 4, 0, 0, seed);
    PlainPresent4(ExpectedBase(), BackBuffer);
    PresentFrame();
    EXPECT_TRUE(DisplayIsExpected()) << "4-bit, frame " << seed;
  }
  // Row strides of 60 bytes, and of 56, where each row overwrites the end
  // of the one before.
  for (const int32_t yPitch : {60, 63, 59, 57}) {
    Open(DisplayGray2, 2, 0, yPitch, static_cast<uint32_t>(yPitch));
    PlainPresent2(ExpectedBase(), BackBuffer, yPitch);
    PresentFrame();
    EXPECT_TRUE(DisplayIsExpected()) << "2-bit, pitch " << yPitch;
  }
}
