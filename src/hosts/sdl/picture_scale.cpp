/*
 * Scales the picture and lays the overlay over it, one row at a time. ScalePicture picks the path:
 * whole factors widen each row once and copy it down, while other sizes go through ScaleSharp.
 * There SharpTaps works out, for each axis, which source pixels an output pixel draws on; Across
 * scales rows horizontally on demand, and pairs of them are blended vertically. SharpScaler
 * carries the taps from one picture to the next, but its scaled rows hold good for one picture
 * only. Pitches count pixels, not bytes.
 */
#include "hosts/sdl/picture_scale.h"

#include <cstring>

#include "system/screen.h"

namespace {

// One row widened factor times, written so that the compiler turns the
// fixed factors into vector stores.
template <int32_t Factor>
void WidenRow(const uint32_t* __restrict row, uint32_t* __restrict out) {
  for (int32_t x = 0; x < ScreenWidth; ++x) {
    const uint32_t pixel = row[x];
    for (int32_t j = 0; j < Factor; ++j) out[Factor * x + j] = pixel;
  }
}

// The usual factors go to fixed-size loops, and larger ones to the general loop, with the same
// result. row and out must not overlap, as both are __restrict.
void WidenRowBy(const uint32_t* __restrict row, int32_t factor, uint32_t* __restrict out) {
  switch (factor) {
    case 1:
      std::memcpy(out, row, ScreenWidth * sizeof *out);
      return;
    case 2:
      WidenRow<2>(row, out);
      return;
    case 3:
      WidenRow<3>(row, out);
      return;
    case 4:
      WidenRow<4>(row, out);
      return;
    default:
      for (int32_t x = 0; x < ScreenWidth; ++x) {
        const uint32_t pixel = row[x];
        uint32_t* square = out + static_cast<ptrdiff_t>(factor) * x;
        for (int32_t j = 0; j < factor; ++j) square[j] = pixel;
      }
  }
}

// An overlay pixel as 0xFFRRGGBB, 0 where it is see-through.
uint32_t ExpandOverlayPixel(uint32_t p) {
  // The top bits of each channel are repeated below it, so that full scale stays full: 31 gives
  // 248 | 7 = 255, and 16 gives 128 | 4 = 132. Only the value 0 is see-through, so the overlay
  // cannot show pure black.
  const uint32_t r = (p >> 11) & 31;
  const uint32_t g = (p >> 5) & 63;
  const uint32_t b = p & 31;
  return p ? 0xFF000000u | ((r << 3 | r >> 2) << 16) | ((g << 2 | g >> 4) << 8) | (b << 3 | b >> 2) : 0;
}

// Red and blue are worked in one multiplication, as the 8 empty bits between them take the
// product; green goes apart. With weight from 0 to 256 nothing overflows 32 bits. Results round
// down: 255 blended with 0 at weight 64 gives 255 * 192 >> 8 = 191. The top byte comes out 0.
uint32_t Blend(uint32_t first, uint32_t second, uint32_t weight) {
  const uint32_t keep = 256 - weight;
  const uint32_t redBlue = ((first & 0xFF00FFu) * keep + (second & 0xFF00FFu) * weight) >> 8;
  const uint32_t green = ((first & 0x00FF00u) * keep + (second & 0x00FF00u) * weight) >> 8;
  return (redBlue & 0xFF00FFu) | (green & 0x00FF00u);
}

// Row y of the picture scaled across into one of the scaler's two rows,
// kept while the next output rows need it; never the slot of row keep.
const uint32_t* Across(SharpScaler& scaler, const uint32_t* picture, int32_t y, int32_t keep) {
  for (int32_t slot = 0; slot < 2; ++slot) {
    if (scaler.acrossRow[slot] == y) return scaler.across[slot].data();
  }
  // With keep at -1 either slot may be overwritten.
  const int32_t slot = scaler.acrossRow[0] == keep ? 1 : 0;
  uint32_t* out = scaler.across[slot].data();
  const uint32_t* row = picture + static_cast<ptrdiff_t>(ScreenWidth) * y;
  for (int32_t x = 0; x < scaler.width; ++x) {
    const SharpTap& tap = scaler.columns[x];
    out[x] = tap.weight ? Blend(row[tap.first], row[tap.second], tap.weight) : row[tap.first];
  }
  scaler.acrossRow[slot] = y;
  return out;
}

}  // namespace

void ScaleWhole(const uint32_t* picture, int32_t factor, uint32_t* out, ptrdiff_t pitch) {
  const size_t rowBytes = static_cast<size_t>(ScreenWidth) * factor * sizeof *out;
  for (int32_t y = 0; y < ScreenHeight; ++y) {
    uint32_t* first = out + pitch * factor * y;
    WidenRowBy(picture + ScreenWidth * y, factor, first);
    for (int32_t j = 1; j < factor; ++j) std::memcpy(first + pitch * j, first, rowBytes);
  }
}

// The span must lie within the row. With factor 3, x0 = 10 and x1 = 12, pixels 30 to 35 are
// written in each of three output rows, and the rest is left as it was. An empty span writes
// nothing.
void ScaleWholeRow(const uint32_t* row, int32_t factor, int32_t x0, int32_t x1, uint32_t* out, ptrdiff_t pitch) {
  if (x0 <= 0 && x1 >= ScreenWidth) {
    WidenRowBy(row, factor, out);
  } else {
    for (int32_t x = x0; x < x1; ++x) {
      uint32_t* square = out + static_cast<ptrdiff_t>(factor) * x;
      for (int32_t j = 0; j < factor; ++j) square[j] = row[x];
    }
  }
  uint32_t* first = out + static_cast<ptrdiff_t>(factor) * x0;
  const size_t bytes = static_cast<size_t>(x1 - x0) * factor * sizeof *out;
  for (int32_t j = 1; j < factor; ++j) std::memcpy(first + pitch * j, first, bytes);
}

bool ChangedSpan(const uint32_t* now, const uint32_t* before, int32_t* x0, int32_t* x1) {
  // This early return also guarantees that both scans below stop at a differing pixel. *x0 and *x1
  // are left untouched here. If only pixel 5 differs, the span is 5 to 6.
  if (std::memcmp(now, before, ScreenWidth * sizeof *now) == 0) return false;
  int32_t first = 0;
  while (now[first] == before[first]) ++first;
  int32_t last = ScreenWidth;
  while (now[last - 1] == before[last - 1]) --last;
  *x0 = first;
  *x1 = last;
  return true;
}

void SharpTaps(int32_t source, int32_t size, SharpTap* taps) {
  // The next whole multiple at or above the size, and each pixel's centre
  // in it, in 256ths of its pixels: (i + 1/2) x up / size - 1/2.
  const int64_t factor = (size + source - 1) / source;
  const int64_t up = factor * source;
  for (int32_t i = 0; i < size; ++i) {
    // For 240 pixels over 360, factor is 2 and up is 480. Output pixel 0 lands at 42, inside
    // source pixel 0; pixel 1 at 384, halfway between enlarged pixels 1 and 2, so it blends source
    // pixels 0 and 1 by 128; pixel 2 at 725, inside source pixel 1.
    int64_t at = (2 * static_cast<int64_t>(i) + 1) * up * 128 / size - 128;
    if (at < 0) at = 0;
    const int64_t left = at >> 8;
    // At the far edge there is no right neighbour, so the last enlarged pixel stands in for it.
    const int64_t right = left + 1 < up ? left + 1 : up - 1;
    SharpTap& tap = taps[i];
    tap.first = static_cast<int16_t>(left / factor);
    tap.second = static_cast<int16_t>(right / factor);
    // Two enlarged pixels from the same source pixel have one colour, so weight 0 spares the
    // blend.
    tap.weight = tap.first == tap.second ? 0 : static_cast<uint16_t>(at & 255);
  }
}

void ScaleSharp(SharpScaler& scaler, const uint32_t* picture, int32_t width, int32_t height, uint32_t* out,
                ptrdiff_t pitch) {
  if (width < 1 || height < 1) return;
  // Taps depend on the size alone, so they are recomputed only when it changes.
  if (scaler.width != width || scaler.height != height) {
    scaler.width = width;
    scaler.height = height;
    scaler.columns.resize(static_cast<size_t>(width));
    scaler.rows.resize(static_cast<size_t>(height));
    SharpTaps(ScreenWidth, width, scaler.columns.data());
    SharpTaps(ScreenHeight, height, scaler.rows.data());
    for (std::vector<uint32_t>& row : scaler.across) row.resize(static_cast<size_t>(width));
  }
  // A new picture: the rows scaled across are of the one before.
  scaler.acrossRow[0] = scaler.acrossRow[1] = -1;
  for (int32_t y = 0; y < height; ++y) {
    const SharpTap& tap = scaler.rows[y];
    uint32_t* target = out + pitch * y;
    // Neighbouring output rows often share source rows, which Across then finds already scaled.
    const uint32_t* first = Across(scaler, picture, tap.first, tap.weight ? tap.second : -1);
    if (!tap.weight) {
      std::memcpy(target, first, static_cast<size_t>(width) * sizeof *target);
      continue;
    }
    // Naming tap.first as the row to keep stops this call from overwriting the buffer that first
    // points into.
    const uint32_t* second = Across(scaler, picture, tap.second, tap.first);
    for (int32_t x = 0; x < width; ++x) target[x] = Blend(first[x], second[x], tap.weight);
  }
}

void ScalePicture(SharpScaler& scaler, const uint32_t* picture, int32_t width, int32_t height, uint32_t* out,
                  ptrdiff_t pitch) {
  // A width below 240 gives factor 0 and goes to ScaleSharp, as does 480 x 800, where the width is
  // a whole multiple but the height does not match.
  const int32_t factor = width / ScreenWidth;
  if (factor >= 1 && width == factor * ScreenWidth && height == factor * ScreenHeight) {
    ScaleWhole(picture, factor, out, pitch);
  } else {
    ScaleSharp(scaler, picture, width, height, out, pitch);
  }
}

void ExpandOverlay(const uint16_t* overlay, uint32_t* out) {
  for (int32_t i = 0; i < ScreenWidth * ScreenHeight; ++i) out[i] = ExpandOverlayPixel(overlay[i]);
}

void ComposeOverlayRow(const uint32_t* row, const uint32_t* overlay, uint32_t* out) {
  // The mask strips the opaque mark, so out is 0x00RRGGBB again. Each pixel depends only on the
  // same position, so out may be row itself.
  for (int32_t x = 0; x < ScreenWidth; ++x) out[x] = overlay[x] ? overlay[x] & 0xFFFFFFu : row[x];
}

void ComposeOverlay(const uint32_t* picture, const uint16_t* overlay, uint32_t* out) {
  // One expanded row is enough, since each is composed before the next is read.
  uint32_t lit[ScreenWidth];
  for (int32_t y = 0; y < ScreenHeight; ++y) {
    for (int32_t x = 0; x < ScreenWidth; ++x) lit[x] = ExpandOverlayPixel(overlay[ScreenWidth * y + x]);
    ComposeOverlayRow(picture + ScreenWidth * y, lit, out + ScreenWidth * y);
  }
}
