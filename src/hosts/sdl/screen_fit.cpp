/*
 * Places the picture in a window and maps window pixels back to picture pixels, all in integers.
 * FitPicture finds the whole-multiple rectangle, and PlacePicture returns that or the largest one
 * of the picture's shape. Either rectangle can be handed to WindowToBackBuffer, which undoes the
 * offset and scale; both are at least 1 x 1, so its divisions are sound.
 */
#include "hosts/sdl/screen_fit.h"

#include "system/clamp.h"
#include "system/screen.h"

namespace {

// Title bar and borders that a desktop puts around a window.
constexpr int32_t FrameAllowance = 40;

// Division in C++ rounds toward zero, which would put a pixel just left of the picture in column
// 0: -1 / 2 must give -1, not 0. b must be positive.
int32_t FloorDiv(int64_t a, int64_t b) {
  const int64_t q = a / b;
  return static_cast<int32_t>(q * b > a ? q - 1 : q);
}

// Picture coordinate of the centre of window pixel p: floor((p + 1/2 - start)
// * size / extent), in integers.
int32_t Unscale(int32_t p, int32_t start, int32_t extent, int32_t size) {
  return FloorDiv((2 * static_cast<int64_t>(p - start) + 1) * size, 2 * static_cast<int64_t>(extent));
}

}  // namespace

PictureRect FitPicture(int32_t areaWidth, int32_t areaHeight) {
  if (areaWidth <= 0 || areaHeight <= 0) return PictureRect{0, 0, ScreenWidth, ScreenHeight};
  int32_t width;
  int32_t height;
  // An area of 1000 x 700 allows 4 across but 2 down, so the picture is 480 x 640 at (260, 30). A
  // scale of 0 means it must shrink.
  const int32_t scale = areaWidth / ScreenWidth < areaHeight / ScreenHeight ? areaWidth / ScreenWidth
                                                                           : areaHeight / ScreenHeight;
  if (scale >= 1) {
    width = ScreenWidth * scale;
    height = ScreenHeight * scale;
  } else if (static_cast<int64_t>(areaWidth) * ScreenHeight <= static_cast<int64_t>(areaHeight) * ScreenWidth) {
    width = areaWidth;
    height = static_cast<int32_t>(static_cast<int64_t>(areaWidth) * ScreenHeight / ScreenWidth);
  } else {
    height = areaHeight;
    width = static_cast<int32_t>(static_cast<int64_t>(areaHeight) * ScreenWidth / ScreenHeight);
  }
  // Rounding down can reach 0, as for an area 1 pixel high: 240 / 320.
  if (width < 1) width = 1;
  if (height < 1) height = 1;
  return PictureRect{(areaWidth - width) / 2, (areaHeight - height) / 2, width, height};
}

PictureRect PlacePicture(int32_t areaWidth, int32_t areaHeight, PictureScaling scaling) {
  const PictureRect whole = FitPicture(areaWidth, areaHeight);
  if (scaling != ScalingFill || areaWidth <= 0 || areaHeight <= 0) return whole;
  int32_t width = areaWidth;
  int32_t height = static_cast<int32_t>(static_cast<int64_t>(areaWidth) * ScreenHeight / ScreenWidth);
  // In 1000 x 700 the full width would need 1333 rows, so the height rules instead: 525 x 700 at
  // (237, 0).
  if (height > areaHeight) {
    height = areaHeight;
    width = static_cast<int32_t>(static_cast<int64_t>(areaHeight) * ScreenWidth / ScreenHeight);
  }
  if (width < 1) width = 1;
  if (height < 1) height = 1;
  return PictureRect{(areaWidth - width) / 2, (areaHeight - height) / 2, width, height};
}

int32_t LargestWindowScale(int32_t usableWidth, int32_t usableHeight) {
  const int32_t byWidth = usableWidth / ScreenWidth;
  // For 1920 x 1080 the height decides: 1040 / 320 gives 3, though the width allows 8.
  const int32_t byHeight = (usableHeight - FrameAllowance) / ScreenHeight;
  const int32_t scale = byWidth < byHeight ? byWidth : byHeight;
  return scale < 1 ? 1 : scale;
}

bool WindowToBackBuffer(const PictureRect& picture, int32_t x, int32_t y, bool clamp, int32_t* backX,
                        int32_t* backY) {
  if (picture.width <= 0 || picture.height <= 0) return false;
  const int32_t bx = Unscale(x, picture.x, picture.width, ScreenWidth);
  const int32_t by = Unscale(y, picture.y, picture.height, ScreenHeight);
  const bool inside = bx >= 0 && bx < ScreenWidth && by >= 0 && by < ScreenHeight;
  // *backX and *backY are not written when the answer is false.
  if (!inside && !clamp) return false;
  *backX = Clamp(bx, 0, ScreenWidth - 1);
  *backY = Clamp(by, 0, ScreenHeight - 1);
  return true;
}
