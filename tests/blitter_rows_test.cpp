// The copies and fills work a row at a time, eight pixels at once where the
// row is wide enough; whatever the rectangle, they must leave every pixel as
// the plain pixel-by-pixel rules do.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "gfx/blitter.h"
#include "test_support.h"

namespace {

// The rules, pixel by pixel: clip the destination side, then copy in row
// order, skipping 0 unless opaque.
void PlainBlit(uint16_t* destination, int32_t x, int32_t y, int32_t w, int32_t h, const uint16_t* source,
               int32_t sx, int32_t sy, uint8_t opaque) {
  const bool screen = destination == BackBuffer;
  const int32_t dw = screen ? 240 : destination[0];
  const int32_t dh = screen ? 320 : destination[1];
  uint16_t* pixels = screen ? destination : destination + 2;
  if (x < 0) {
    w += x;
    sx -= x;
    x = 0;
  }
  if (x + w > dw) w = dw - x;
  if (y < 0) {
    h += y;
    sy -= y;
    y = 0;
  }
  if (y + h > dh) h = dh - y;
  if (h <= 0 || w <= 0) return;
  for (int32_t j = 0; j < h; ++j) {
    for (int32_t i = 0; i < w; ++i) {
      const uint16_t pixel = source[2 + (sy + j) * source[0] + sx + i];
      if (pixel != 0 || opaque) pixels[(y + j) * dw + x + i] = pixel;
    }
  }
}

void PlainFill(uint16_t* destination, int32_t x, int32_t y, int32_t w, int32_t h, uint16_t colour) {
  const bool screen = destination == BackBuffer;
  const int32_t dw = screen ? 240 : destination[0];
  uint16_t* pixels = screen ? destination : destination + 2;
  for (int32_t j = 0; j < h; ++j) {
    for (int32_t i = 0; i < w; ++i) pixels[(y + j) * dw + x + i] = colour;
  }
}

// An image with header whose pixels are 0 about half of the time, in runs
// of every length, so that rows mix lit and keyed pixels anywhere.
std::vector<uint16_t> MakeImage(int32_t width, int32_t height, std::mt19937& random) {
  std::vector<uint16_t> image(2 + static_cast<size_t>(width) * height);
  image[0] = static_cast<uint16_t>(width);
  image[1] = static_cast<uint16_t>(height);
  bool lit = false;
  for (size_t i = 2; i < image.size(); ++i) {
    if (random() % 5 == 0) lit = !lit;
    image[i] = lit ? static_cast<uint16_t>(1 + random() % 0xFFFF) : 0;
  }
  return image;
}

class BlitterRowsTest : public DeviceTest {};

}  // namespace

TEST_F(BlitterRowsTest, CopiesOfEveryWidthAndClipMatchThePixelRules) {
  std::mt19937 random(42);
  const std::vector<uint16_t> sheet = MakeImage(256, 192, random);
  std::vector<uint16_t> expectedScreen(240 * 320);
  for (int round = 0; round < 1500; ++round) {
    // Into the BackBuffer, and into a small image whose rows are narrower
    // than some rectangles.
    const bool intoScreen = round % 2 == 0;
    std::vector<uint16_t> image = MakeImage(37, 29, random);
    std::vector<uint16_t> expectedImage = image;
    uint16_t* destination = intoScreen ? BackBuffer : image.data();
    uint16_t* expected = intoScreen ? expectedScreen.data() : expectedImage.data();
    if (intoScreen) {
      for (int32_t i = 0; i < 240 * 320; ++i) BackBuffer[i] = static_cast<uint16_t>(random());
      expectedScreen.assign(BackBuffer, BackBuffer + 240 * 320);
    }
    const int32_t dw = intoScreen ? 240 : 37;
    const int32_t dh = intoScreen ? 320 : 29;
    const int32_t w = static_cast<int32_t>(random() % 41);
    const int32_t h = static_cast<int32_t>(random() % 20);
    const int32_t x = static_cast<int32_t>(random() % (dw + 40)) - 20;
    const int32_t y = static_cast<int32_t>(random() % (dh + 40)) - 20;
    const int32_t sx = 20 + static_cast<int32_t>(random() % 200);
    const int32_t sy = 20 + static_cast<int32_t>(random() % 150);
    const uint8_t opaque = static_cast<uint8_t>(random() % 2);

    // The plain rules run on the copy with the BackBuffer's identity.
    uint16_t* saved = BackBuffer;
    if (intoScreen) BackBuffer = expected;
    PlainBlit(expected, x, y, w, h, sheet.data(), sx, sy, opaque);
    BackBuffer = saved;
    BlitRect(destination, x, y, w, h, sheet.data(), sx, sy, opaque);

    const uint16_t* actual = intoScreen ? BackBuffer : image.data();
    const size_t count = intoScreen ? 240 * 320 : image.size();
    ASSERT_TRUE(std::equal(actual, actual + count, expected))
        << "round " << round << ": " << w << "x" << h << " at (" << x << ", " << y << ") from (" << sx << ", "
        << sy << ") opaque " << int(opaque) << (intoScreen ? " into the screen" : " into an image");
  }
}

TEST_F(BlitterRowsTest, APictureDrawnIntoItselfMatchesThePixelRules) {
  // Source and destination overlap: rows copied earlier are read again.
  std::mt19937 random(7);
  for (int round = 0; round < 500; ++round) {
    std::vector<uint16_t> image = MakeImage(40, 30, random);
    std::vector<uint16_t> expected = image;
    const int32_t w = 1 + static_cast<int32_t>(random() % 30);
    const int32_t h = 1 + static_cast<int32_t>(random() % 18);
    const int32_t x = static_cast<int32_t>(random() % 20);
    const int32_t y = static_cast<int32_t>(random() % 20);
    const int32_t sx = static_cast<int32_t>(random() % 12);
    const int32_t sy = static_cast<int32_t>(random() % 12);
    const uint8_t opaque = static_cast<uint8_t>(random() % 2);
    PlainBlit(expected.data(), x, y, w, h, expected.data(), sx, sy, opaque);
    BlitRect(image.data(), x, y, w, h, image.data(), sx, sy, opaque);
    ASSERT_EQ(image, expected) << "round " << round;
  }
}

TEST_F(BlitterRowsTest, FillsOfWholeAndPartRowsMatchThePixelRules) {
  struct Case {
    int32_t x, y, w, h;
  };
  // Whole rows (done as one run), part rows, single pixels, nothing.
  const Case cases[] = {{0, 16, 240, 304}, {0, 0, 240, 320}, {0, 0, 240, 16}, {0, 5, 240, 1},
                        {3, 7, 100, 9},   {239, 319, 1, 1}, {10, 10, 0, 5},  {10, 10, 5, 0}};
  std::mt19937 random(3);
  for (const Case& c : cases) {
    for (const bool blue : {false, true}) {
      for (int32_t i = 0; i < 240 * 320; ++i) BackBuffer[i] = static_cast<uint16_t>(1 + random() % 0xFFFE);
      std::vector<uint16_t> expected(BackBuffer, BackBuffer + 240 * 320);
      uint16_t* saved = BackBuffer;
      BackBuffer = expected.data();
      PlainFill(expected.data(), c.x, c.y, c.w, c.h, blue ? BandBlue : 0);
      BackBuffer = saved;
      if (blue) {
        FillRectBlue(BackBuffer, c.x, c.y, c.w, c.h);
      } else {
        FillRectBlack(BackBuffer, c.x, c.y, c.w, c.h);
      }
      ASSERT_TRUE(std::equal(BackBuffer, BackBuffer + 240 * 320, expected.begin()))
          << c.w << "x" << c.h << " at (" << c.x << ", " << c.y << ")" << (blue ? " blue" : " black");
    }
  }
  // The tint: lit pixels take the colour, 0 stays 0.
  for (int32_t i = 0; i < 240 * 320; ++i) BackBuffer[i] = random() % 3 ? 0 : static_cast<uint16_t>(random());
  std::vector<uint16_t> tinted(BackBuffer, BackBuffer + 240 * 320);
  for (int32_t j = 41; j < 54; ++j) {
    for (int32_t i = 0; i < 240; ++i) tinted[240 * j + i] = tinted[240 * j + i] ? HighlightPink : 0;
  }
  TintRect(0, 41, 240, 13, HighlightPink);
  EXPECT_TRUE(std::equal(BackBuffer, BackBuffer + 240 * 320, tinted.begin()));

  // Into an image the header's width is the stride, also for whole rows.
  std::vector<uint16_t> image = MakeImage(20, 10, random);
  std::vector<uint16_t> expected = image;
  PlainFill(expected.data(), 0, 2, 20, 5, BandBlue);
  FillRectBlue(image.data(), 0, 2, 20, 5);
  EXPECT_EQ(image, expected);
}
