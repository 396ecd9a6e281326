#include "gfx/blitter.h"

#include <cstring>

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

// Eight pixels as one value, for the rows of the copies: GCC and Clang map
// it onto the processor's vector registers (SSE2 on x86-64, NEON on ARM).
typedef uint16_t Pixels8 __attribute__((vector_size(16)));

Pixels8 Load8(const uint16_t* at) {
  Pixels8 value;
  std::memcpy(&value, at, sizeof value);
  return value;
}

void Store8(uint16_t* at, Pixels8 value) {
  std::memcpy(at, &value, sizeof value);
}

// Eight keyed pixels: the source where it is not 0, else what was there.
Pixels8 Keyed8(Pixels8 source, Pixels8 under) {
  return source | (under & reinterpret_cast<Pixels8>(source == 0));
}

// One row of w >= 8 pixels, eight at a time. A width that is not a multiple
// of eight ends with the eight pixels that end the row, overlapping the
// ones before; that last group is computed from the row as it was before
// any store, so the overlapped pixels get the value they got already, and
// every pixel of the row ends exactly as the pixel-by-pixel copy leaves it.
void CopyRowWide(uint16_t* out, const uint16_t* in, int32_t w, uint8_t opaque) {
  const int32_t last = w - 8;
  Pixels8 tail = Load8(in + last);
  if (!opaque) tail = Keyed8(tail, Load8(out + last));
  for (int32_t i = 0; i < last; i += 8) {
    const Pixels8 source = Load8(in + i);
    Store8(out + i, opaque ? source : Keyed8(source, Load8(out + i)));
  }
  Store8(out + last, tail);
}

// Rows narrower than eight pixels (stars, shots, debris).
void CopyRowNarrow(uint16_t* out, const uint16_t* in, int32_t w, uint8_t opaque) {
  for (int32_t i = 0; i < w; ++i) {
    const uint16_t pixel = in[i];
    out[i] = pixel != 0 || opaque ? pixel : out[i];
  }
}

void FillRect(uint16_t* destination, int32_t x, int32_t y, int32_t w, int32_t h, uint16_t colour) {
  if (w <= 0 || h <= 0) return;
  const Surface dest = DestinationOf(destination);
  uint16_t* out = dest.pixels + y * dest.width + x;
  // Whole rows lie one after the other: one run for the whole rectangle.
  if (w == dest.width) {
    w *= h;
    h = 1;
  }
  for (int32_t row = 0; row < h; ++row) {
    if (colour == 0) {
      std::memset(out, 0, static_cast<size_t>(w) * sizeof *out);
    } else {
      for (int32_t i = 0; i < w; ++i) out[i] = colour;
    }
    out += dest.width;
  }
}

// Any rectangle, pixel by pixel in row order; also right for a picture drawn
// into itself, where rows may overlap.
void CopyPixels(uint16_t* out, const uint16_t* in, int32_t w, int32_t h, int32_t inSkip, int32_t outSkip,
                uint8_t opaque) {
  for (int32_t j = 0; j < h; ++j) {
    for (int32_t i = 0; i < w; ++i) {
      const uint16_t pixel = *in++;
      if (pixel != 0 || opaque) *out = pixel;
      ++out;
    }
    in += inSkip;
    out += outSkip;
  }
}

}  // namespace

void BlitRect(uint16_t* destination, int32_t x, int32_t y, int32_t w, int32_t h,
              const uint16_t* source, int32_t sx, int32_t sy, uint8_t opaque) {
  const Surface dest = DestinationOf(destination);
  // A rectangle wholly outside the destination draws nothing; the tests
  // come first and compare without adding, so that no position or size
  // overflows.
  if (w <= 0 || h <= 0 || x >= dest.width || y >= dest.height) return;
  if (x < 0) {
    if (w <= -static_cast<int64_t>(x)) return;
    w += x;
    sx -= x;
    x = 0;
  }
  if (w > dest.width - x) w = dest.width - x;
  if (y < 0) {
    if (h <= -static_cast<int64_t>(y)) return;
    h += y;
    sy -= y;
    y = 0;
  }
  if (h > dest.height - y) h = dest.height - y;

  const int32_t sourceWidth = source[0];
  const uint16_t* in = source + 2 + sy * sourceWidth + sx;
  uint16_t* out = dest.pixels + y * dest.width + x;
  if (destination == source) {
    CopyPixels(out, in, w, h, sourceWidth - w, dest.width - w, opaque);
    return;
  }
  // Rows are independent of each other here: the clipped rows never
  // overlap in the destination, and the source is another picture. (A
  // rectangle that runs past the source's right edge continues on the
  // following source rows, as the linear addressing says.)
  for (int32_t j = 0; j < h; ++j) {
    if (w >= 8) {
      CopyRowWide(out, in, w, opaque);
    } else {
      CopyRowNarrow(out, in, w, opaque);
    }
    in += sourceWidth;
    out += dest.width;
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
  for (int32_t row = 0; row < h; ++row) {
    for (int32_t i = 0; i < w; ++i) out[i] = out[i] != 0 ? colour : 0;
    out += ScreenWidth;
  }
}
