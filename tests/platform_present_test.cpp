// The copy of the BackBuffer into display memory, bit for bit, on every kind
// of display, and what the host shows of each.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "hosts/virtual/virtual_host.h"
#include "platform/shell.h"
#include "system/gx.h"
#include "system/system.h"
#include "test_support.h"

namespace {

constexpr uint8_t Untouched = 0xA5;

class PresentTest : public DeviceTest {
 protected:
  // Opens the display as the given kind, fills its memory with a mark, and
  // takes the display's properties as start-up does.
  void UseDisplay(DisplayKind kind) {
    SelectDisplayKind(kind);
    GXOpenDisplay(nullptr, GX_FULLSCREEN);
    const GXDisplayProperties properties = GXGetDisplayProperties();
    PlatformState.display = DisplayInfo{properties.cBPP, properties.cbxPitch, properties.cbyPitch};
    view_ = CurrentDisplayMemory();
    memory_ = const_cast<uint8_t*>(view_.memory);
    std::memset(memory_, Untouched, view_.size);
  }

  uint16_t* Frame() { return PlatformState.backBuffer; }
  void Fill(uint16_t colour) {
    for (int32_t i = 0; i < BackBufferPixels; ++i) Frame()[i] = colour;
  }
  // Pixel (x, y) of the BackBuffer.
  uint16_t& At(int32_t x, int32_t y) { return Frame()[240 * y + x]; }
  // A byte of display memory, counted from where GXBeginDraw points.
  uint8_t Base(ptrdiff_t offset) const { return view_.base[offset]; }
  uint16_t Base16(ptrdiff_t offset) const {
    return static_cast<uint16_t>(view_.base[offset] | view_.base[offset + 1] << 8);
  }

  DisplayMemoryView view_ = {};
  uint8_t* memory_ = nullptr;
};

// A frame where every pixel differs from its neighbours.
uint16_t Pattern(int32_t x, int32_t y) {
  return static_cast<uint16_t>((x * 40503u + y * 2654435761u) >> 7);
}

// An RGB565 value whose grey level ((R + G + B) >> 3) is level.
uint16_t GreyOf(int32_t level) {
  int32_t sum = 8 * level;
  const int32_t g = sum < 63 ? sum : 63;
  sum -= g;
  const int32_t r = sum < 31 ? sum : 31;
  const int32_t b = sum - r;
  return static_cast<uint16_t>(r << 11 | g << 5 | b);
}

struct ColourCase {
  const char* name;
  uint16_t colour;
  uint8_t grey2;
  uint8_t grey4;
};

}  // namespace

TEST_F(PresentTest, PlainColoursGiveTheirLevelOnEveryDepth) {
  const ColourCase cases[] = {
      {"white", 0xFFFF, 3, 15}, {"black", 0x0000, 0, 0}, {"red", 0xF800, 3, 3},
      {"green", 0x07E0, 0, 7},  {"blue", 0x001F, 0, 3},
  };
  for (const ColourCase& c : cases) {
    SCOPED_TRACE(c.name);
    Fill(c.colour);

    UseDisplay(DisplayColor);
    PresentFrame();
    for (ptrdiff_t i = 0; i < 240 * 320; ++i) ASSERT_EQ(Base16(2 * i), c.colour) << i;

    UseDisplay(DisplayGray4);
    PresentFrame();
    for (ptrdiff_t i = 0; i < 160 * 240; ++i) ASSERT_EQ(Base(i), c.grey4 << 4 | c.grey4) << i;

    UseDisplay(DisplayGray2);
    PresentFrame();
    for (ptrdiff_t i = 0; i < 60 * 320; ++i) ASSERT_EQ(Base(i), c.grey2 * 0x55) << i;
  }
}

TEST_F(PresentTest, FourBitLinesAreColumnsWithTheBottomRowFirst) {
  UseDisplay(DisplayGray4);
  Fill(0);
  At(0, 319) = 0xFFFF;
  At(239, 0) = 0xFFFF;
  PresentFrame();
  EXPECT_EQ(Base(0), 0xF0);            // (0, 319): high half of the first byte
  EXPECT_EQ(Base(160 * 240 - 1), 0x0F);  // (239, 0): low half of the last byte
  int others = 0;
  for (ptrdiff_t i = 1; i < 160 * 240 - 1; ++i) others += Base(i) != 0;
  EXPECT_EQ(others, 0);

  // Every nibble: line L, byte j holds (L, 319 - 2j) high and (L, 318 - 2j) low.
  for (int32_t y = 0; y < 320; ++y) {
    for (int32_t x = 0; x < 240; ++x) At(x, y) = GreyOf((3 * x + 5 * y) % 16);
  }
  PresentFrame();
  for (int32_t line = 0; line < 240; ++line) {
    for (int32_t j = 0; j < 160; ++j) {
      const int32_t high = (3 * line + 5 * (319 - 2 * j)) % 16;
      const int32_t low = (3 * line + 5 * (318 - 2 * j)) % 16;
      ASSERT_EQ(Base(160 * line + j), high << 4 | low) << line << "," << j;
    }
  }
}

TEST_F(PresentTest, TwoBitRowsPutTheLeftmostPixelInTheHighBits) {
  UseDisplay(DisplayGray2);
  // The level is the top two bits of red alone: the other 14 bits vary.
  for (int32_t y = 0; y < 320; ++y) {
    for (int32_t x = 0; x < 240; ++x) At(x, y) = static_cast<uint16_t>(((x + 2 * y) % 4) << 14 | (Pattern(x, y) & 0x3FFF));
  }
  PresentFrame();
  for (int32_t y = 0; y < 320; ++y) {
    for (int32_t k = 0; k < 60; ++k) {
      int32_t expected = 0;
      for (int32_t i = 0; i < 4; ++i) expected = expected << 2 | (4 * k + i + 2 * y) % 4;
      ASSERT_EQ(Base(60 * y + k), expected) << y << "," << k;
    }
  }
}

TEST_F(PresentTest, TwoBitRowStrideIsThePitchRoundedDownToFourBytes) {
  Fill(0xFFFF);
  for (const int32_t pitch : {60, 64, 63, 61, 67}) {
    SCOPED_TRACE(pitch);
    UseDisplay(DisplayColor);  // memory large enough for every stride
    PlatformState.display = DisplayInfo{2, 0, pitch};
    PresentFrame();
    const int32_t stride = pitch / 4 * 4;
    for (int32_t y = 0; y < 320; ++y) {
      for (int32_t k = 0; k < stride; ++k) {
        ASSERT_EQ(Base(stride * y + k), k < 60 ? 0xFF : Untouched) << y << "," << k;
      }
    }
  }
}

TEST_F(PresentTest, SixteenBitLayouts) {
  for (int32_t y = 0; y < 320; ++y) {
    for (int32_t x = 0; x < 240; ++x) At(x, y) = Pattern(x, y);
  }

  UseDisplay(DisplayColor);
  PresentFrame();
  EXPECT_EQ(std::memcmp(view_.base, Frame(), 153600), 0);

  // Rows of 512 bytes: 480 of picture, the rest left alone.
  UseDisplay(DisplayColor512);
  PresentFrame();
  for (int32_t y = 0; y < 320; ++y) {
    ASSERT_EQ(std::memcmp(view_.base + 512 * y, Frame() + 240 * y, 480), 0) << y;
    for (int32_t i = 480; i < 512; ++i) ASSERT_EQ(Base(512 * y + i), Untouched) << y;
  }

  // Landscape order: pixel (x, y) at base - 640 x + 2 y, no start offset.
  UseDisplay(DisplayLandscape);
  PresentFrame();
  for (int32_t y = 0; y < 320; ++y) {
    for (int32_t x = 0; x < 240; ++x) ASSERT_EQ(Base16(-640 * x + 2 * y), At(x, y)) << x << "," << y;
  }
}

TEST_F(PresentTest, OtherPitchesArePlacedPixelByPixelWithEvenPitches) {
  for (int32_t y = 0; y < 320; ++y) {
    for (int32_t x = 0; x < 240; ++x) At(x, y) = Pattern(x, y);
  }
  struct PitchCase {
    int32_t xPitch;
    int32_t yPitch;
    int32_t start;     // where row 0 starts, from base
    int32_t xStep;     // the pitches as rounded
    int32_t yStep;
  };
  const PitchCase cases[] = {
      {-639, 3, 0, -640, 2},     // odd and negative: rounded toward minus infinity
      {3, -480, 640, 2, -480},   // a negative row pitch starts 640 bytes on
      {2, -480, 640, 2, -480},   // rows of 2-byte pixels at a pitch other than 480 or 512
  };
  for (const PitchCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.xPitch) + " / " + std::to_string(c.yPitch));
    UseDisplay(DisplayLandscape);  // its base has room on both sides
    PlatformState.display = DisplayInfo{16, c.xPitch, c.yPitch};
    PresentFrame();
    for (int32_t y = 0; y < 320; ++y) {
      for (int32_t x = 0; x < 240; ++x) {
        ASSERT_EQ(Base16(c.start + c.xStep * x + c.yStep * y), At(x, y)) << x << "," << y;
      }
    }
  }
}

TEST_F(PresentTest, OtherDepthsLeaveTheDisplayAlone) {
  Fill(0xFFFF);
  for (const int32_t depth : {8, 1, 12, 24, 32, 0}) {
    SCOPED_TRACE(depth);
    UseDisplay(depth == 8 ? DisplayMono8 : DisplayColor);
    PlatformState.display.cBPP = depth;
    const uint32_t presents = VirtualPresents();
    StartSystemTrace();
    PresentFrame();
    EXPECT_STREQ(SystemTrace(), "");  // neither GXBeginDraw nor GXEndDraw
    EXPECT_EQ(VirtualPresents(), presents);
    for (size_t i = 0; i < view_.size; ++i) ASSERT_EQ(view_.memory[i], Untouched) << i;
  }
  UseDisplay(DisplayGray2);
  StartSystemTrace();
  PresentFrame();
  EXPECT_STREQ(SystemTrace(), "GXBeginDraw GXEndDraw");
}

TEST_F(PresentTest, NothingIsWrittenWhileTheDisplayIsAway) {
  UseDisplay(DisplayColor);
  GXCloseDisplay();
  const uint32_t presents = VirtualPresents();
  PresentFrame();
  EXPECT_EQ(VirtualPresents(), presents);
}

TEST_F(PresentTest, TheHostShowsEachDisplayAsItsOwnerWouldSeeIt) {
  for (int32_t y = 0; y < 320; ++y) {
    for (int32_t x = 0; x < 240; ++x) At(x, y) = Pattern(x, y);
  }
  auto expand = [](uint16_t v) {
    const uint32_t r = v >> 11 & 31;
    const uint32_t g = v >> 5 & 63;
    const uint32_t b = v & 31;
    return (r << 3 | r >> 2) << 16 | (g << 2 | g >> 4) << 8 | (b << 3 | b >> 2);
  };
  auto grey = [](uint32_t level, uint32_t top) {
    const uint32_t v = (255 * level + top / 2) / top;
    return v << 16 | v << 8 | v;
  };
  std::vector<uint32_t> picture(240 * 320);
  for (int kind = 0; kind < DisplayKindCount; ++kind) {
    SCOPED_TRACE(DisplayKindName(static_cast<DisplayKind>(kind)));
    UseDisplay(static_cast<DisplayKind>(kind));
    PresentFrame();
    VirtualPicture(picture.data());
    for (int32_t y = 0; y < 320; ++y) {
      for (int32_t x = 0; x < 240; ++x) {
        const uint16_t v = At(x, y);
        uint32_t expected = 0;  // mono8: the game draws nothing there
        if (kind == DisplayGray4) expected = grey(((v >> 11) + (v >> 5 & 63) + (v & 31)) >> 3, 15);
        if (kind == DisplayGray2) expected = grey(v >> 14, 3);
        if (kind == DisplayColor || kind == DisplayColor512 || kind == DisplayLandscape) expected = expand(v);
        ASSERT_EQ(picture[240 * y + x], expected) << x << "," << y;
      }
    }
  }
  // The grey of level L of n bits is L / (2^n - 1) of white.
  Fill(0x4000);
  UseDisplay(DisplayGray2);
  PresentFrame();
  VirtualPicture(picture.data());
  EXPECT_EQ(picture[0], 0x555555u);
  Fill(GreyOf(7));
  UseDisplay(DisplayGray4);
  PresentFrame();
  VirtualPicture(picture.data());
  EXPECT_EQ(picture[0], 0x777777u);
}
