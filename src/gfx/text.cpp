#include "gfx/text.h"

#include <cstring>

#include "gfx/blitter.h"
#include "gfx/sprite_sheet.h"

void DrawSheetText(int32_t column, int32_t row, const char* text) {
  DrawSheetTextAt(BackBuffer, 13 * column, 13 * row + 2, text);
}

void DrawSheetTextAt(uint16_t* destination, int32_t x, int32_t y, const char* text) {
  for (const unsigned char* ch = reinterpret_cast<const unsigned char*>(text); *ch != 0; ++ch) {
    // The sheet holds glyphs for printable ASCII only; other codes (127 lies
    // under the logo) leave their cell empty.
    if (*ch >= 32 && *ch <= 126) {
      BlitRect(destination, x, y, 13, 13, SpriteSheet, (*ch % 16) * 13, (*ch / 16) * 13 + 54, 0);
    }
    x += 13;
  }
}

int32_t CentredColumn(uint32_t length) {
  const uint32_t column = (18u - length) >> 1;
  // A text longer than the 18 columns of the screen would land far off to the
  // right; such texts start at the left edge instead and are cut at the right.
  return column > 9 ? 0 : static_cast<int32_t>(column);
}

void DrawCentredText(int32_t row, const char* text) {
  DrawSheetText(CentredColumn(static_cast<uint32_t>(std::strlen(text))), row, text);
}
