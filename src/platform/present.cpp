// Copies the BackBuffer into display memory, converted to the display's
// depth and layout.
#include <cstring>

#include "platform/shell.h"
#include "system/gx.h"
#include "system/screen.h"

namespace {

// Bytes of one row of the BackBuffer.
constexpr int32_t FrameRowBytes = ScreenWidth * 2;

// One 32-bit store, its lowest byte first in memory whatever the processor.
void StoreLittleEndian32(uint8_t* out, uint32_t value) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  value = __builtin_bswap32(value);
#endif
  std::memcpy(out, &value, sizeof value);
}

// Whether no two of the frame's pixels would share a byte of display memory
// with these (even) pitches, so that the order of the stores cannot change
// the result: the pixels of a column lie yPitch apart and whole columns
// xPitch apart (a display in landscape order), or the pixels of a row lie
// xPitch apart and whole rows yPitch apart.
bool ColumnsApart(int64_t xPitch, int64_t yPitch) {
  const int64_t x = xPitch < 0 ? -xPitch : xPitch;
  const int64_t y = yPitch < 0 ? -yPitch : yPitch;
  return y >= 2 && x >= ScreenHeight * y;
}

bool RowsApart(int64_t xPitch, int64_t yPitch) {
  const int64_t x = xPitch < 0 ? -xPitch : xPitch;
  const int64_t y = yPitch < 0 ? -yPitch : yPitch;
  return x >= 2 && y >= ScreenWidth * x;
}

// A display whose memory runs down the columns: the frame is turned in
// blocks of 16 rows, so that the stores of a block's column land side by
// side instead of one row's stores landing a column apart each.
void PresentColumns(uint8_t* __restrict rowStart, const uint16_t* __restrict frame, int32_t xPitch, int32_t yPitch) {
  constexpr int32_t Block = 16;
  static_assert(ScreenHeight % Block == 0, "whole blocks of rows");
  for (int32_t y0 = 0; y0 < ScreenHeight; y0 += Block) {
    uint8_t* blockStart = rowStart + static_cast<ptrdiff_t>(y0) * yPitch;
    const uint16_t* blockFrame = frame + ScreenWidth * y0;
    for (int32_t x = 0; x < ScreenWidth; ++x) {
      uint8_t* out = blockStart + static_cast<ptrdiff_t>(x) * xPitch;
      const uint16_t* in = blockFrame + x;
      for (int32_t j = 0; j < Block; ++j) {
        std::memcpy(out, in, 2);
        out += yPitch;
        in += ScreenWidth;
      }
    }
  }
}

void Present16(uint8_t* base, const uint16_t* frame, int32_t xPitch, int32_t yPitch) {
  if (xPitch == 2 && yPitch == FrameRowBytes) {
    std::memcpy(base, frame, ScreenWidth * ScreenHeight * 2);
    return;
  }
  if (xPitch == 2 && yPitch == 512) {
    for (int32_t y = 0; y < ScreenHeight; ++y) std::memcpy(base + 512 * y, frame + ScreenWidth * y, FrameRowBytes);
    return;
  }
  // Any other layout, one pixel at a time; the pitches are rounded down to
  // even byte counts first (an arithmetic halving and doubling, so -3 gives
  // -4). Rows of 2-byte pixels with a pitch other than 480 or 512 come here
  // too, so that every row lands where the display says it starts.
  xPitch = (xPitch >> 1) * 2;
  yPitch = (yPitch >> 1) * 2;
  uint8_t* rowStart = yPitch < 0 ? base + 640 : base;
  // Where no two pixels meet, the order of the stores does not matter and
  // the copy can go the way the memory runs.
  if (ColumnsApart(xPitch, yPitch)) {
    PresentColumns(rowStart, frame, xPitch, yPitch);
    return;
  }
  if (xPitch == 2 && RowsApart(xPitch, yPitch)) {
    for (int32_t y = 0; y < ScreenHeight; ++y) {
      std::memcpy(rowStart + static_cast<ptrdiff_t>(y) * yPitch, frame + ScreenWidth * y, FrameRowBytes);
    }
    return;
  }
  // Otherwise pixel by pixel, rows in order and pixels in order, so that of
  // two pixels that meet the later one shows.
  for (int32_t y = 0; y < ScreenHeight; ++y) {
    uint8_t* out = rowStart;
    for (int32_t x = 0; x < ScreenWidth; ++x) {
      std::memcpy(out, frame++, 2);
      out += xPitch;
    }
    rowStart += yPitch;
  }
}

uint32_t Grey4(uint32_t pixel) {
  return (((pixel >> 11) & 31) + ((pixel >> 5) & 63) + (pixel & 31)) >> 3;
}

// 240 lines of 160 bytes; line L shows column L, bottom row first, two
// pixels a byte with the lower-numbered one in the high half. Each byte is
// written once, so the lines are filled 16 at a time: the 16 pixels of two
// rows that they take next lie side by side in the frame.
void Present4(uint8_t* __restrict base, const uint16_t* __restrict frame) {
  constexpr int32_t Block = 16;
  static_assert(ScreenWidth % Block == 0, "whole blocks of lines");
  for (int32_t line0 = 0; line0 < ScreenWidth; line0 += Block) {
    uint8_t* lines = base + 160 * line0;
    for (int32_t j = 0; j < 160; ++j) {
      const uint16_t* high = frame + ScreenWidth * (ScreenHeight - 1 - 2 * j) + line0;
      const uint16_t* low = high - ScreenWidth;
      for (int32_t k = 0; k < Block; ++k) {
        lines[160 * k + j] = static_cast<uint8_t>(Grey4(high[k]) << 4 | Grey4(low[k]));
      }
    }
  }
}

// Four pixels' two highest bits of red, leftmost pixel highest: the four
// pixels are put together as one 64-bit value, pixel i in bits 16i to
// 16i + 15, and bits 15-14 of each are shifted into place from there.
uint32_t Grey2Byte(const uint16_t* pixels) {
  const uint64_t four = static_cast<uint64_t>(pixels[0]) | static_cast<uint64_t>(pixels[1]) << 16 |
                        static_cast<uint64_t>(pixels[2]) << 32 | static_cast<uint64_t>(pixels[3]) << 48;
  return static_cast<uint32_t>(((four >> 8) & 0xC0) | ((four >> 26) & 0x30) | ((four >> 44) & 0x0C) | (four >> 62));
}

// Portrait rows of 60 bytes, written as little-endian 32-bit words of 16
// pixels; the level is the two highest bits of red.
void Present2(uint8_t* __restrict base, const uint16_t* __restrict frame, int32_t yPitch) {
  const int32_t stride = 60 + 4 * ((yPitch - 60) >> 2);
  uint8_t* row = base;
  for (int32_t y = 0; y < ScreenHeight; ++y) {
    uint8_t* out = row;
    for (int32_t word = 0; word < 15; ++word) {
      const uint32_t packed = Grey2Byte(frame) | Grey2Byte(frame + 4) << 8 | Grey2Byte(frame + 8) << 16 |
                              Grey2Byte(frame + 12) << 24;
      frame += 16;
      StoreLittleEndian32(out, packed);
      out += 4;
    }
    row += stride;
  }
}

}  // namespace

void PresentFrame() {
  const DisplayInfo& display = PlatformState.display;
  const uint16_t* frame = PlatformState.backBuffer;
  if (!frame) return;
  if (display.cBPP != 16 && display.cBPP != 4 && display.cBPP != 2) return;
  uint8_t* base = static_cast<uint8_t*>(GXBeginDraw());
  // The display can be away (closed, or not handed to the program): then the
  // frame is skipped.
  if (!base) return;
  if (display.cBPP == 16) {
    Present16(base, frame, display.cbxPitch, display.cbyPitch);
  } else if (display.cBPP == 4) {
    Present4(base, frame);
  } else {
    Present2(base, frame, display.cbyPitch);
  }
  GXEndDraw();
}
