#include "gfx/blitter.h"

uint16_t* BackBuffer = nullptr;

namespace {

// Width, height and first pixel of a drawing destination.
struct Surface {
  int32_t width;
  int32_t height;
  uint16_t* pixels;
};

Surface DestinationOf(uint16_t* destination) {
  if (destination == BackBuffer) return {ScreenWidth, ScreenHeight, destination};
  return {destination[0], destination[1], destination + 2};
}

void FillRect(uint16_t* destination, int32_t x, int32_t y, int32_t w, int32_t h, uint16_t colour) {
  if (w <= 0 || h <= 0) return;
  const Surface dest = DestinationOf(destination);
  uint16_t* out = dest.pixels + y * dest.width + x;
  const int32_t skip = dest.width - w;
  for (int32_t row = 0; row < h; ++row) {
    for (int32_t i = 0; i < w; ++i) *out++ = colour;
    out += skip;
  }
}

}  // namespace

void BlitRect(uint16_t* destination, int32_t x, int32_t y, int32_t w, int32_t h,
              const uint16_t* source, int32_t sx, int32_t sy, uint8_t opaque) {
  const Surface dest = DestinationOf(destination);
  if (x < 0) {
    w += x;
    sx -= x;
    x = 0;
  }
  if (x + w > dest.width) w = dest.width - x;
  if (y < 0) {
    h += y;
    sy -= y;
    y = 0;
  }
  if (y + h > dest.height) h = dest.height - y;
  if (h <= 0 || w <= 0) return;

  const int32_t sourceWidth = source[0];
  const uint16_t* in = source + 2 + sy * sourceWidth + sx;
  uint16_t* out = dest.pixels + y * dest.width + x;
  const int32_t inSkip = sourceWidth - w;
  const int32_t outSkip = dest.width - w;
  if (opaque) {
    for (int32_t j = 0; j < h; ++j) {
      for (int32_t i = 0; i < w; ++i) *out++ = *in++;
      in += inSkip;
      out += outSkip;
    }
  } else {
    for (int32_t j = 0; j < h; ++j) {
      for (int32_t i = 0; i < w; ++i) {
        const uint16_t pixel = *in++;
        if (pixel != 0) *out = pixel;
        ++out;
      }
      in += inSkip;
      out += outSkip;
    }
  }
}

void FillRectBlack(uint16_t* destination, int32_t x, int32_t y, int32_t w, int32_t h) {
  FillRect(destination, x, y, w, h, 0);
}

void FillRectBlue(uint16_t* destination, int32_t x, int32_t y, int32_t w, int32_t h) {
  FillRect(destination, x, y, w, h, BandBlue);
}

void TintRect(int32_t x, int32_t y, int32_t w, int32_t h, uint16_t colour) {
  if (w <= 0 || h <= 0) return;
  uint16_t* out = BackBuffer + y * ScreenWidth + x;
  const int32_t skip = ScreenWidth - w;
  for (int32_t row = 0; row < h; ++row) {
    for (int32_t i = 0; i < w; ++i, ++out) {
      if (*out != 0) *out = colour;
    }
    out += skip;
  }
}
