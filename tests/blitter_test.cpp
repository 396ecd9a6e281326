#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "gfx/blitter.h"
#include "test_support.h"

namespace {

constexpr uint16_t Untouched = 0x1234;

// A 48 x 16 source image: cell 0 (x 0..15) lit everywhere but its left
// column, cell 1 (x 16..31) all 0, cell 2 (x 32..47) lit everywhere.
std::vector<uint16_t> MakeSource() {
  std::vector<uint16_t> image(2 + 48 * 16);
  image[0] = 48;
  image[1] = 16;
  for (int32_t y = 0; y < 16; ++y) {
    for (int32_t x = 0; x < 16; ++x) {
      image[2 + 48 * y + x] = x == 0 ? 0 : static_cast<uint16_t>(0x0100 + 16 * y + x);
      image[2 + 48 * y + 32 + x] = static_cast<uint16_t>(0x8000 + 16 * y + x);
    }
  }
  return image;
}

uint16_t SourcePixel(const std::vector<uint16_t>& image, int32_t x, int32_t y) {
  return image[2 + image[0] * y + x];
}

class BlitterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StartFreshDevice();
    source_ = MakeSource();
    Clear();
  }
  void Clear() {
    for (int32_t i = 0; i < 240 * 320; ++i) BackBuffer[i] = Untouched;
  }
  std::vector<uint16_t> source_;
};

}  // namespace

// Every destination pixel either shows the source pixel that lands on it or
// is left alone: the clip is checked against where the cell would lie.
TEST_F(BlitterTest, ClipsAtEveryEdgeOfTheDestination) {
  struct Case {
    int32_t x, y;
    int32_t expectedPixels;
    int32_t w = 16, h = 16;
  };
  constexpr int32_t Most = INT32_MAX;
  constexpr int32_t Least = INT32_MIN;
  const Case cases[] = {
      {-5, 100, 11 * 16},  // the right 11 columns at x 0..10
      {236, 100, 4 * 16},  // the left 4 columns at x 236..239
      {240, 100, 0},
      {400, 100, 0},
      {-16, 100, 0},
      {-40, 100, 0},
      {100, -3, 16 * 13},  // from the fourth source row on, at y 0
      {100, 318, 16 * 2},  // two rows
      {100, 320, 0},
      {100, -16, 0},
      {-5, -3, 11 * 13},
      {236, 318, 4 * 2},
      // Where x + w or y + h would not fit in 32 bits.
      {Most - 8, 100, 0},
      {100, Most - 8, 0},
      {Least, 100, 0},
      {100, Least, 0},
      {Least + 8, Least + 8, 0},
      {230, 100, 10 * 2, Most, 2},  // clipped to the 10 columns left of the edge
      {100, 310, 2 * 10, 2, Most},
      {-8, 100, 0, Least, 16},
  };
  for (const Case& c : cases) {
    Clear();
    BlitRect(BackBuffer, c.x, c.y, c.w, c.h, source_.data(), 32, 0, 0);
    int32_t drawn = 0;
    for (int32_t y = 0; y < 320; ++y) {
      for (int32_t x = 0; x < 240; ++x) {
        const int64_t u = static_cast<int64_t>(x) - c.x;
        const int64_t v = static_cast<int64_t>(y) - c.y;
        const bool inside = u >= 0 && u < c.w && v >= 0 && v < c.h;
        const uint16_t expected =
            inside ? SourcePixel(source_, 32 + static_cast<int32_t>(u), static_cast<int32_t>(v)) : Untouched;
        ASSERT_EQ(BackBuffer[240 * y + x], expected) << "blit at " << c.x << "," << c.y << " pixel " << x << "," << y;
        drawn += inside;
      }
    }
    EXPECT_EQ(drawn, c.expectedPixels) << c.x << "," << c.y;
  }
}

TEST_F(BlitterTest, KeyedCopiesSkipZeroAndOpaqueCopiesDoNot) {
  // The empty cell: keyed leaves the destination as it was, opaque blacks it out.
  BlitRect(BackBuffer, 10, 20, 16, 16, source_.data(), 16, 0, 0);
  for (int32_t i = 0; i < 240 * 320; ++i) ASSERT_EQ(BackBuffer[i], Untouched);
  BlitRect(BackBuffer, 10, 20, 16, 16, source_.data(), 16, 0, 1);
  for (int32_t y = 0; y < 320; ++y) {
    for (int32_t x = 0; x < 240; ++x) {
      const bool inside = x >= 10 && x < 26 && y >= 20 && y < 36;
      ASSERT_EQ(BackBuffer[240 * y + x], inside ? 0 : Untouched) << x << "," << y;
    }
  }
  // A cell with a keyed column keeps what lay under it there.
  Clear();
  BlitRect(BackBuffer, 0, 0, 16, 16, source_.data(), 0, 0, 0);
  EXPECT_EQ(BackBuffer[0], Untouched);
  EXPECT_EQ(BackBuffer[1], SourcePixel(source_, 1, 0));
  EXPECT_EQ(BackBuffer[240 * 15 + 15], SourcePixel(source_, 15, 15));
}

TEST_F(BlitterTest, NothingChangesForAnEmptyRectangle) {
  const int32_t sizes[][2] = {{0, 16}, {16, 0}, {0, 0}, {-3, 16}, {16, -1}};
  for (const auto& size : sizes) {
    BlitRect(BackBuffer, 50, 50, size[0], size[1], source_.data(), 32, 0, 1);
    FillRectBlack(BackBuffer, 50, 50, size[0], size[1]);
    FillRectBlue(BackBuffer, 50, 50, size[0], size[1]);
    TintRect(50, 50, size[0], size[1], HighlightPink);
  }
  for (int32_t i = 0; i < 240 * 320; ++i) ASSERT_EQ(BackBuffer[i], Untouched);
}

TEST_F(BlitterTest, FillsCoverExactlyTheirRectangle) {
  FillRectBlue(BackBuffer, 0, 0, 240, 16);
  FillRectBlack(BackBuffer, 3, 20, 7, 2);
  for (int32_t y = 0; y < 320; ++y) {
    for (int32_t x = 0; x < 240; ++x) {
      uint16_t expected = Untouched;
      if (y < 16) expected = BandBlue;
      if (x >= 3 && x < 10 && y >= 20 && y < 22) expected = 0;
      ASSERT_EQ(BackBuffer[240 * y + x], expected) << x << "," << y;
    }
  }
  EXPECT_EQ(BandBlue, 0x001C);
}

TEST_F(BlitterTest, TintTurnsOnlyLitPixels) {
  FillRectBlack(BackBuffer, 0, 0, 240, 40);
  BackBuffer[240 * 5 + 7] = 0xFFFF;
  BackBuffer[240 * 12 + 200] = 0x0841;
  BackBuffer[240 * 30 + 1] = 0xFFFF;  // outside the band
  TintRect(0, 2, 240, 13, HighlightPink);
  EXPECT_EQ(BackBuffer[240 * 5 + 7], HighlightPink);
  EXPECT_EQ(BackBuffer[240 * 12 + 200], HighlightPink);
  EXPECT_EQ(BackBuffer[240 * 30 + 1], 0xFFFF);
  int32_t pink = 0;
  for (int32_t i = 0; i < 240 * 40; ++i) pink += BackBuffer[i] == HighlightPink;
  EXPECT_EQ(pink, 2);
  // A band of black stays black.
  FillRectBlack(BackBuffer, 0, 100, 240, 13);
  TintRect(0, 100, 240, 13, HighlightPink);
  for (int32_t i = 240 * 100; i < 240 * 113; ++i) ASSERT_EQ(BackBuffer[i], 0);
}

TEST_F(BlitterTest, AnotherImageIsReadThroughItsHeader) {
  // A 20 x 10 destination: its width is the stride, its height the bottom clip.
  std::vector<uint16_t> image(2 + 20 * 10, Untouched);
  image[0] = 20;
  image[1] = 10;
  BlitRect(image.data(), 12, 4, 16, 16, source_.data(), 32, 0, 0);
  for (int32_t y = 0; y < 10; ++y) {
    for (int32_t x = 0; x < 20; ++x) {
      const bool inside = x >= 12 && y >= 4;
      const uint16_t expected = inside ? SourcePixel(source_, 32 + x - 12, y - 4) : Untouched;
      ASSERT_EQ(image[2 + 20 * y + x], expected) << x << "," << y;
    }
  }
  FillRectBlack(image.data(), 1, 1, 3, 2);
  EXPECT_EQ(image[2 + 20 * 1 + 1], 0);
  EXPECT_EQ(image[2 + 20 * 2 + 3], 0);
  EXPECT_EQ(image[2 + 20 * 2 + 4], Untouched);
  EXPECT_EQ(image[2 + 20 * 3 + 1], Untouched);
  // The BackBuffer was not touched.
  for (int32_t i = 0; i < 240 * 320; ++i) ASSERT_EQ(BackBuffer[i], Untouched);
}
