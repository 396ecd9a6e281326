// Copies the BackBuffer into display memory, converted to the display's
// depth and layout.
#include <cstring>

#include "platform/gx.h"
#include "platform/shell.h"

namespace {

// One 32-bit store, its lowest byte first in memory whatever the processor.
void StoreLittleEndian32(uint8_t* out, uint32_t value) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  value = __builtin_bswap32(value);
#endif
  std::memcpy(out, &value, sizeof value);
}

void Present16(uint8_t* base, const uint16_t* frame, int32_t xPitch, int32_t yPitch) {
  if (xPitch == 2 && yPitch == 480) {
    std::memcpy(base, frame, 240 * 320 * 2);
    return;
  }
  if (xPitch == 2 && yPitch == 512) {
    for (int32_t y = 0; y < 320; ++y) std::memcpy(base + 512 * y, frame + 240 * y, 480);
    return;
  }
  // Any other layout, one pixel at a time; the pitches are rounded down to
  // even byte counts first (an arithmetic halving and doubling, so -3 gives
  // -4). Rows of 2-byte pixels with a pitch other than 480 or 512 come here
  // too, so that every row lands where the display says it starts.
  xPitch = (xPitch >> 1) * 2;
  yPitch = (yPitch >> 1) * 2;
  uint8_t* rowStart = yPitch < 0 ? base + 640 : base;
  for (int32_t y = 0; y < 320; ++y) {
    uint8_t* out = rowStart;
    for (int32_t x = 0; x < 240; ++x) {
      std::memcpy(out, frame++, 2);
      out += xPitch;
    }
    rowStart += yPitch;
  }
}

// 240 lines of 160 bytes; line L shows column L, bottom row first, two
// pixels a byte with the lower-numbered one in the high half.
void Present4(uint8_t* base, const uint16_t* frame) {
  uint8_t* out = base;
  for (int32_t line = 0; line < 240; ++line) {
    const uint16_t* pixel = frame + 240 * 319 + line;
    for (int32_t j = 0; j < 160; ++j) {
      const uint32_t a = pixel[0];
      const uint32_t b = pixel[-240];
      const uint32_t high = (((a >> 11) & 31) + ((a >> 5) & 63) + (a & 31)) >> 3;
      const uint32_t low = (((b >> 11) & 31) + ((b >> 5) & 63) + (b & 31)) >> 3;
      *out++ = static_cast<uint8_t>(high << 4 | low);
      pixel -= 480;
    }
  }
}

// Portrait rows of 60 bytes, written as little-endian 32-bit words of 16
// pixels; the level is the two highest bits of red.
void Present2(uint8_t* base, const uint16_t* frame, int32_t yPitch) {
  const int32_t stride = 60 + 4 * ((yPitch - 60) >> 2);
  uint8_t* row = base;
  for (int32_t y = 0; y < 320; ++y) {
    uint8_t* out = row;
    for (int32_t word = 0; word < 15; ++word) {
      uint32_t packed = 0;
      for (int32_t byte = 0; byte < 4; ++byte) {
        uint32_t bits = 0;
        for (int32_t i = 0; i < 4; ++i) bits = bits << 2 | (*frame++ >> 14);
        packed |= bits << (8 * byte);
      }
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
