/*
 * Emulates display memory of one selectable kind in a static buffer and decodes such memory into
 * RGB pixels. The Geometry table gives each kind its depth, pitches and origin, and both the
 * drawing calls and the views handed out are computed from it. A frame runs from GXBeginDraw,
 * which returns the address of pixel (0, 0), to GXEndDraw, which passes the host a view of the
 * same buffer. Both fail until GXOpenDisplay has succeeded. The state lives in Gx, without
 * locking.
 */
#include "system/gx.h"

#include <cstring>

#include "system/host.h"
#include "system/screen.h"

namespace {

// Pitches are signed byte steps to the next pixel right and the next one down; 0 stands where
// neighbouring pixels share a byte, so that no such step exists.
struct KindGeometry {
  const char* name;
  int32_t bpp;
  int32_t xPitch;
  int32_t yPitch;
  size_t bytes;        // size of the emulated memory
  size_t baseOffset;   // where pixel (0, 0) lies in it
};

// Indexed directly by DisplayKind, so the rows must keep the order of that enum. In the landscape
// row the origin is 640 * 239 = 152960, and pixel (239, 0) comes out at byte 0.
constexpr KindGeometry Geometry[DisplayKindCount] = {
    {"color", 16, 2, 2 * ScreenWidth, 2 * ScreenWidth * ScreenHeight, 0},
    {"color512", 16, 2, 512, 512 * ScreenHeight, 0},
    // Landscape order: pixel (x, y) at base - 640 x + 2 y, so pixel (0, 0)
    // lies in the last of the 240 rows of 640 bytes.
    {"landscape", 16, -2 * ScreenHeight, 2, 2 * ScreenHeight * ScreenWidth, 2 * ScreenHeight * (ScreenWidth - 1)},
    {"gray4", 4, 0, 0, ScreenHeight / 2 * ScreenWidth, 0},
    {"gray2", 2, 0, ScreenWidth / 4, ScreenWidth / 4 * ScreenHeight, 0},
    {"mono8", 8, 1, ScreenWidth, ScreenWidth * ScreenHeight, 0},
};

struct GxState {
  DisplayKind kind;
  uint8_t open;
  uint8_t inputOpen;
  uint8_t memory[LargestDisplayMemory];
};

GxState Gx = {DisplayColor, 0, 0, {}};

// Repeats each channel's top bits in its low bits, so that full intensity reaches 255 and not 248:
// red 31 gives 248 | 7 = 255, red 16 gives 128 | 4 = 132, and 0 stays 0.
uint32_t Expand565(uint16_t value) {
  const uint32_t r = (value >> 11) & 31;
  const uint32_t g = (value >> 5) & 63;
  const uint32_t b = value & 31;
  return ((r << 3 | r >> 2) << 16) | ((g << 2 | g >> 4) << 8) | (b << 3 | b >> 2);
}

// Half of maxLevel is added to round to the nearest value: level 7 of 15 gives (1785 + 7) / 15 =
// 119. maxLevel must not be 0.
uint32_t Grey(uint32_t level, uint32_t maxLevel) {
  const uint32_t v = (level * 255 + maxLevel / 2) / maxLevel;
  return v << 16 | v << 8 | v;
}

uint16_t Read16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | p[1] << 8);
}

// A row of 2-byte pixels side by side, eight at a time in vector registers
// (GCC's and Clang's vector extension: SSE2 on x86-64, NEON on ARM, plain
// operations where there are none): each channel widened to 8 bits in
// 16-bit lanes, then
// the two halves of each pixel interleaved into 32 bits. A big-endian
// processor takes the plain loop.
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
typedef uint16_t Pixels8 __attribute__((vector_size(16)));

void DecodeRow565(const uint8_t* __restrict row, uint32_t* __restrict out) {
  static_assert(ScreenWidth % 8 == 0, "whole groups of eight pixels");
  for (int32_t x = 0; x < ScreenWidth; x += 8) {
    Pixels8 v;
    // memcpy, as neither row nor out is promised to have the alignment of a 16-byte vector.
    std::memcpy(&v, row + 2 * x, sizeof v);
    const Pixels8 r = v >> 11;
    const Pixels8 g = (v >> 5) & 63;
    const Pixels8 b = v & 31;
    // high holds red under a zero byte, low holds green above blue. With low placed first in
    // little-endian memory, each pair reads as 0x00RRGGBB: the pixel 0xF800 has high 0x00FF and
    // low 0, giving 0x00FF0000.
    const Pixels8 high = (r << 3) | (r >> 2);
    const Pixels8 low = (((g << 2) | (g >> 4)) << 8) | ((b << 3) | (b >> 2));
#if defined(__clang__)
    // Indices 0 to 7 pick lanes of low, 8 to 15 lanes of high; first receives pixels 0 to 3 of the
    // group, second pixels 4 to 7.
    const Pixels8 first = __builtin_shufflevector(low, high, 0, 8, 1, 9, 2, 10, 3, 11);
    const Pixels8 second = __builtin_shufflevector(low, high, 4, 12, 5, 13, 6, 14, 7, 15);
#else
    const Pixels8 first = __builtin_shuffle(low, high, Pixels8{0, 8, 1, 9, 2, 10, 3, 11});
    const Pixels8 second = __builtin_shuffle(low, high, Pixels8{4, 12, 5, 13, 6, 14, 7, 15});
#endif
    std::memcpy(out + x, &first, sizeof first);
    std::memcpy(out + x + 4, &second, sizeof second);
  }
}
#else
void DecodeRow565(const uint8_t* row, uint32_t* out) {
  for (int32_t x = 0; x < ScreenWidth; ++x) out[x] = Expand565(Read16(row + 2 * x));
}
#endif

GXDisplayProperties PropertiesOf(DisplayKind kind) {
  const KindGeometry& g = Geometry[kind];
  return GXDisplayProperties{ScreenWidth, ScreenHeight, g.xPitch, g.yPitch, g.bpp, 0};
}

}  // namespace

const char* DisplayKindName(DisplayKind kind) {
  return kind >= 0 && kind < DisplayKindCount ? Geometry[kind].name : "";
}

int DisplayKindFromName(const char* name) {
  for (int i = 0; i < DisplayKindCount; ++i) {
    if (name && std::strcmp(name, Geometry[i].name) == 0) return i;
  }
  return -1;
}

void SelectDisplayKind(DisplayKind kind) {
  // A value out of range leaves the earlier choice standing, which keeps Gx.kind a valid index
  // into Geometry.
  if (kind >= 0 && kind < DisplayKindCount) Gx.kind = kind;
}

int GXOpenDisplay(HWND window, DWORD flags) {
  TraceSystemCall("GXOpenDisplay");
  const HostInterface* host = CurrentHost();
  // Opening an already open display does not ask the host again but still clears the memory.
  // Without a host, or without its openDisplay, opening succeeds.
  if (!Gx.open && host && host->openDisplay && !host->openDisplay()) return 0;
  Gx.open = 1;
  std::memset(Gx.memory, 0, sizeof Gx.memory);
  return 1;
}

int GXOpenInput() {
  TraceSystemCall("GXOpenInput");
  Gx.inputOpen = 1;
  return 1;
}

GXDisplayProperties GXGetDisplayProperties() {
  TraceSystemCall("GXGetDisplayProperties");
  return PropertiesOf(Gx.kind);
}

void* GXBeginDraw() {
  TraceSystemCall("GXBeginDraw");
  if (!Gx.open) return nullptr;
  return Gx.memory + Geometry[Gx.kind].baseOffset;
}

int GXEndDraw() {
  TraceSystemCall("GXEndDraw");
  if (!Gx.open) return 0;
  const HostInterface* host = CurrentHost();
  // The view points into Gx.memory and is no copy, so the next frame's drawing changes what it
  // shows.
  if (host && host->showDisplay) host->showDisplay(CurrentDisplayMemory());
  return 1;
}

int GXCloseInput() {
  TraceSystemCall("GXCloseInput");
  Gx.inputOpen = 0;
  return 1;
}

int GXCloseDisplay() {
  TraceSystemCall("GXCloseDisplay");
  if (!Gx.open) return 0;
  // Cleared before the host is told, so a view taken during closeDisplay already has null
  // pointers.
  Gx.open = 0;
  const HostInterface* host = CurrentHost();
  if (host && host->closeDisplay) host->closeDisplay();
  return 1;
}

int GXIsDisplayOpen() {
  return Gx.open;
}

int GXIsInputOpen() {
  return Gx.inputOpen;
}

// Kind, size and properties are filled in even while the display is closed; only the two pointers
// are then null.
DisplayMemoryView CurrentDisplayMemory() {
  const KindGeometry& g = Geometry[Gx.kind];
  DisplayMemoryView view;
  view.kind = Gx.kind;
  view.memory = Gx.open ? Gx.memory : nullptr;
  view.size = g.bytes;
  view.base = Gx.open ? Gx.memory + g.baseOffset : nullptr;
  view.properties = PropertiesOf(Gx.kind);
  return view;
}

void DecodeDisplay(const DisplayMemoryView& display, uint32_t* picture) {
  const uint8_t* base = display.base;
  const int32_t depth = display.properties.cBPP;
  if (!base || (depth != 16 && depth != 4 && depth != 2)) {
    // Closed, or a depth the game does not draw: nothing shows.
    std::memset(picture, 0, ScreenWidth * ScreenHeight * sizeof *picture);
    return;
  }
  const int32_t xPitch = display.properties.cbxPitch;
  const int32_t yPitch = display.properties.cbyPitch;
  for (int32_t y = 0; y < ScreenHeight; ++y) {
    uint32_t* out = picture + ScreenWidth * y;
    // Only a pitch of 2 puts a row's pixels side by side, as DecodeRow565 needs; the landscape
    // kind steps by -640 and takes the loop below.
    if (depth == 16 && xPitch == 2) {
      DecodeRow565(base + static_cast<ptrdiff_t>(y) * yPitch, out);
    } else if (depth == 16) {
      const uint8_t* pixel = base + static_cast<ptrdiff_t>(y) * yPitch;
      for (int32_t x = 0; x < ScreenWidth; ++x, pixel += xPitch) out[x] = Expand565(Read16(pixel));
    } else if (depth == 4) {
      // Line x holds column x, bottom pixel first, high half first.
      const int32_t k = ScreenHeight - 1 - y;
      // Row 319 has k = 0 and reads the high half of byte 160 * x; row 318 has k = 1 and reads the
      // low half of the same byte.
      const int32_t shift = k % 2 == 0 ? 4 : 0;
      for (int32_t x = 0; x < ScreenWidth; ++x) out[x] = Grey((base[160 * x + k / 2] >> shift) & 15, 15);
    } else {
      // Rounds the pitch down to a multiple of 4: 60 stays 60, and 62 would also give 60.
      const uint8_t* row = base + static_cast<ptrdiff_t>(y) * (60 + 4 * ((yPitch - 60) >> 2));
      // The leftmost of four pixels sits in the top two bits: x = 5 reads byte 1 shifted right by
      // 4.
      for (int32_t x = 0; x < ScreenWidth; ++x) out[x] = Grey((row[x / 4] >> (6 - 2 * (x % 4))) & 3, 3);
    }
  }
}
