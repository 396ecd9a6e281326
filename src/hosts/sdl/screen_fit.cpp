#include "hosts/sdl/screen_fit.h"

namespace {

constexpr int32_t PictureWidth = 240;
constexpr int32_t PictureHeight = 320;
// Title bar and borders that a desktop puts around a window.
constexpr int32_t FrameAllowance = 40;

int32_t FloorDiv(int64_t a, int64_t b) {
  const int64_t q = a / b;
  return static_cast<int32_t>(q * b > a ? q - 1 : q);
}

int32_t Clamp(int32_t value, int32_t low, int32_t high) {
  return value < low ? low : value > high ? high : value;
}

// Picture coordinate of the centre of window pixel p: floor((p + 1/2 - start)
// * size / extent), in integers.
int32_t Unscale(int32_t p, int32_t start, int32_t extent, int32_t size) {
  return FloorDiv((2 * static_cast<int64_t>(p - start) + 1) * size, 2 * static_cast<int64_t>(extent));
}

}  // namespace

PictureRect FitPicture(int32_t areaWidth, int32_t areaHeight) {
  if (areaWidth <= 0 || areaHeight <= 0) return PictureRect{0, 0, PictureWidth, PictureHeight};
  int32_t width;
  int32_t height;
  const int32_t scale = areaWidth / PictureWidth < areaHeight / PictureHeight ? areaWidth / PictureWidth
                                                                               : areaHeight / PictureHeight;
  if (scale >= 1) {
    width = PictureWidth * scale;
    height = PictureHeight * scale;
  } else if (static_cast<int64_t>(areaWidth) * PictureHeight <= static_cast<int64_t>(areaHeight) * PictureWidth) {
    width = areaWidth;
    height = static_cast<int32_t>(static_cast<int64_t>(areaWidth) * PictureHeight / PictureWidth);
  } else {
    height = areaHeight;
    width = static_cast<int32_t>(static_cast<int64_t>(areaHeight) * PictureWidth / PictureHeight);
  }
  if (width < 1) width = 1;
  if (height < 1) height = 1;
  return PictureRect{(areaWidth - width) / 2, (areaHeight - height) / 2, width, height};
}

int32_t LargestWindowScale(int32_t usableWidth, int32_t usableHeight) {
  const int32_t byWidth = usableWidth / PictureWidth;
  const int32_t byHeight = (usableHeight - FrameAllowance) / PictureHeight;
  const int32_t scale = byWidth < byHeight ? byWidth : byHeight;
  return scale < 1 ? 1 : scale;
}

bool WindowToBackBuffer(const PictureRect& picture, int32_t x, int32_t y, bool clamp, int32_t* backX,
                        int32_t* backY) {
  if (picture.width <= 0 || picture.height <= 0) return false;
  const int32_t bx = Unscale(x, picture.x, picture.width, PictureWidth);
  const int32_t by = Unscale(y, picture.y, picture.height, PictureHeight);
  const bool inside = bx >= 0 && bx < PictureWidth && by >= 0 && by < PictureHeight;
  if (!inside && !clamp) return false;
  *backX = Clamp(bx, 0, PictureWidth - 1);
  *backY = Clamp(by, 0, PictureHeight - 1);
  return true;
}
