// Checks of what a frame shows, for the suites of the play field. The
// pictures come from the sprite sheet; a build whose sheet holds no picture
// at the place a check needs cannot show anything there, and the tests that
// look at pictures skip then.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "gfx/blitter.h"
#include "gfx/sprite_sheet.h"
#include "gfx/text.h"

inline uint16_t SheetPixel(int32_t x, int32_t y) {
  return SpriteSheet[2 + y * SheetWidth + x];
}

inline uint16_t ScreenPixel(int32_t x, int32_t y) {
  return BackBuffer[y * ScreenWidth + x];
}

// The sheet rectangle holds at least one non-key pixel.
inline bool SheetHasPicture(int32_t sx, int32_t sy, int32_t w, int32_t h) {
  for (int32_t y = sy; y < sy + h; ++y) {
    for (int32_t x = sx; x < sx + w; ++x) {
      if (SheetPixel(x, y) != 0) return true;
    }
  }
  return false;
}

// Every non-key pixel of the sheet rectangle is on the screen at (x, y).
inline bool ShowsSheetCell(int32_t x, int32_t y, int32_t sx, int32_t sy, int32_t w, int32_t h) {
  for (int32_t j = 0; j < h; ++j) {
    for (int32_t i = 0; i < w; ++i) {
      const uint16_t pixel = SheetPixel(sx + i, sy + j);
      if (pixel != 0 && ScreenPixel(x + i, y + j) != pixel) return false;
    }
  }
  return true;
}

inline bool ScreenIsBlack(int32_t x, int32_t y, int32_t w, int32_t h) {
  for (int32_t j = y; j < y + h; ++j) {
    for (int32_t i = x; i < x + w; ++i) {
      if (ScreenPixel(i, j) != 0) return false;
    }
  }
  return true;
}

// Whether the screen shows the text at the text cell as DrawSheetText draws
// it: the text is drawn alone on a black screen for reference, then every
// lit pixel of the reference is looked up in the frame. *drawable tells
// whether the reference lit any pixel at all.
inline bool ShowsText(int32_t column, int32_t row, const char* text, bool* drawable) {
  std::vector<uint16_t> frame(BackBuffer, BackBuffer + ScreenWidth * ScreenHeight);
  FillRectBlack(BackBuffer, 0, 0, ScreenWidth, ScreenHeight);
  DrawSheetText(column, row, text);
  std::vector<uint16_t> reference(BackBuffer, BackBuffer + ScreenWidth * ScreenHeight);
  std::memcpy(BackBuffer, frame.data(), frame.size() * sizeof(uint16_t));
  bool lit = false;
  bool shown = true;
  for (size_t i = 0; i < reference.size(); ++i) {
    if (reference[i] == 0) continue;
    lit = true;
    if (frame[i] != reference[i]) shown = false;
  }
  *drawable = lit;
  return lit && shown;
}
