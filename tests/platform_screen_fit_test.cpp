// Where the picture sits in a desktop window, and the way back from a
// pointer in the window to a BackBuffer pixel.
#include <gtest/gtest.h>

#include <string>

#include "hosts/sdl/screen_fit.h"

TEST(ScreenFit, ThePictureIsTheLargestWholeMultipleThatFitsCentred) {
  const struct {
    int32_t width;
    int32_t height;
    PictureRect expected;
  } cases[] = {
      {240, 320, {0, 0, 240, 320}},
      {480, 640, {0, 0, 480, 640}},
      {600, 700, {60, 30, 480, 640}},     // bars on all sides
      {479, 2000, {119, 840, 240, 320}},  // one pixel short of twice as wide
      {1920, 1080, {600, 60, 720, 960}},  // fullscreen on a wide screen
      {3840, 2160, {1200, 120, 1440, 1920}},
      // Smaller than the picture: shrunk to fit, keeping its shape.
      {239, 320, {0, 1, 239, 318}},
      {100, 100, {12, 0, 75, 100}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    const PictureRect placed = FitPicture(c.width, c.height);
    EXPECT_EQ(placed.x, c.expected.x);
    EXPECT_EQ(placed.y, c.expected.y);
    EXPECT_EQ(placed.width, c.expected.width);
    EXPECT_EQ(placed.height, c.expected.height);
  }
}

TEST(ScreenFit, TheWindowTakesTheLargestFactorThatFitsTheScreenWithItsFrame) {
  const struct {
    int32_t width;
    int32_t height;
    int32_t scale;
  } cases[] = {
      {1024, 768, 2}, {1920, 1080, 3}, {1366, 768, 2}, {3840, 2160, 6}, {1920, 1000, 3},
      {1920, 999, 2}, {719, 2000, 2},  {800, 600, 1},  {200, 200, 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LargestWindowScale(c.width, c.height), c.scale) << c.width << "x" << c.height;
  }
}

TEST(ScreenFit, WindowPixelsMapBackThroughScaleAndBars) {
  const PictureRect twice = {60, 30, 480, 640};
  const PictureRect oneAndAHalf = {0, 0, 360, 480};
  const PictureRect half = {0, 0, 120, 160};
  const struct {
    const char* what;
    PictureRect picture;
    int32_t x;
    int32_t y;
    bool clamp;
    bool inside;
    int32_t backX;
    int32_t backY;
  } cases[] = {
      {"top-left corner", twice, 60, 30, false, true, 0, 0},
      {"same pixel, other half", twice, 61, 31, false, true, 0, 0},
      {"next pixel", twice, 62, 32, false, true, 1, 1},
      {"bottom-right corner", twice, 539, 669, false, true, 239, 319},
      {"menu icon", twice, 60 + 464, 30 + 624, false, true, 232, 312},
      {"bar left of the picture", twice, 59, 100, false, false, 0, 0},
      {"bar below the picture", twice, 100, 670, false, false, 0, 0},
      {"drag into the left bar", twice, 10, 100, true, true, 0, 35},
      {"drag past the bottom right", twice, 900, 900, true, true, 239, 319},
      {"drag out of the window", twice, -100, -5, true, true, 0, 0},
      // 1.5 window pixels a picture pixel: the window pixel's centre decides,
      // and a centre on a border goes to the right or lower pixel.
      {"1.5x pixel 0", oneAndAHalf, 0, 0, false, true, 0, 0},
      {"1.5x centre on the border", oneAndAHalf, 1, 1, false, true, 1, 1},
      {"1.5x pixel 2", oneAndAHalf, 2, 2, false, true, 1, 1},
      {"1.5x pixel 3", oneAndAHalf, 3, 3, false, true, 2, 2},
      {"1.5x last", oneAndAHalf, 359, 479, false, true, 239, 319},
      {"half size first", half, 0, 0, false, true, 1, 1},
      {"half size last", half, 119, 159, false, true, 239, 319},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    int32_t backX = -1;
    int32_t backY = -1;
    const bool inside = WindowToBackBuffer(c.picture, c.x, c.y, c.clamp, &backX, &backY);
    EXPECT_EQ(inside, c.inside);
    if (!c.inside) continue;
    EXPECT_EQ(backX, c.backX);
    EXPECT_EQ(backY, c.backY);
  }
}
