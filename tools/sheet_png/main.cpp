// tavoni-sheet-png: writes the built-in sprite sheet as a PNG for people to
// look at.
//
//   tavoni-sheet-png OUT.png [SCALE] [--black] [--crop X,Y,W,H]
//
// SCALE (1 to 16, default 1) repeats every sheet pixel SCALE x SCALE times.
// Keyed pixels (value 0) are shown on a checkerboard of two dark blue-greys
// in 8 x 8 sheet-pixel squares, so that the extent of every cell shows;
// --black shows them black instead, as they appear over the play field.
// --crop writes only the given sheet rectangle.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "gfx/sprite_sheet.h"
#include "hosts/virtual/png_writer.h"

namespace {

uint32_t Rgb888(uint16_t p) {
  const uint32_t r = (p >> 11) & 31, g = (p >> 5) & 63, b = p & 31;
  return ((r << 3 | r >> 2) << 16) | ((g << 2 | g >> 4) << 8) | (b << 3 | b >> 2);
}

int Usage() {
  std::fprintf(stderr, "usage: tavoni-sheet-png OUT.png [SCALE] [--black] [--crop X,Y,W,H]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  int scale = 1;
  bool black = false;
  int cx = 0, cy = 0, cw = SheetWidth, ch = SheetHeight;
  for (int i = 2; i < argc; ++i) {
    if (std::strcmp(argv[i], "--black") == 0) {
      black = true;
    } else if (std::strcmp(argv[i], "--crop") == 0 && i + 1 < argc) {
      if (std::sscanf(argv[++i], "%d,%d,%d,%d", &cx, &cy, &cw, &ch) != 4) return Usage();
    } else {
      char* end = nullptr;
      scale = static_cast<int>(std::strtol(argv[i], &end, 10));
      if (*end != 0 || scale < 1 || scale > 16) return Usage();
    }
  }
  if (cx < 0 || cy < 0 || cw < 1 || ch < 1 || cx + cw > SheetWidth || cy + ch > SheetHeight) {
    std::fprintf(stderr, "tavoni-sheet-png: the crop must lie inside the %dx%d sheet\n",
                 SheetWidth, SheetHeight);
    return 2;
  }

  const int width = cw * scale, height = ch * scale;
  std::vector<uint32_t> picture(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const int u = cx + x / scale, v = cy + y / scale;
      const uint16_t p = SpriteSheet[2 + v * SheetWidth + u];
      uint32_t rgb = Rgb888(p);
      if (p == 0 && !black) rgb = ((u / 8 + v / 8) % 2) ? 0x2A2A3A : 0x1C1C26;
      picture[static_cast<size_t>(y) * width + x] = rgb;
    }
  }
  if (!WritePng(argv[1], picture.data(), width, height)) {
    std::fprintf(stderr, "tavoni-sheet-png: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
