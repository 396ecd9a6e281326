// Rectangle copy with colour key, solid fills and the tint used by the menu
// highlight: the only drawing primitives of the game.
#pragma once

#include <cstdint>

#include "system/screen.h"

// The frame everything is drawn into: 240 x 320 RGB565 pixels without a
// header. Start-up sets it once from GetBackBuffer. The drawing operations
// recognise it by identity; any other destination is an image with a 4-byte
// header (u16 width, u16 height) in front of its pixels.
extern uint16_t* BackBuffer;

// Copies the w x h rectangle at (sx, sy) of the source image (with header) to
// (x, y), clipped to the destination. Source pixels equal to 0 are skipped
// unless opaque is non-zero.
void BlitRect(uint16_t* destination, int32_t x, int32_t y, int32_t w, int32_t h,
              const uint16_t* source, int32_t sx, int32_t sy, uint8_t opaque);

// Solid fills. They do not clip: callers keep the rectangle inside.
void FillRectBlack(uint16_t* destination, int32_t x, int32_t y, int32_t w, int32_t h);
void FillRectBlue(uint16_t* destination, int32_t x, int32_t y, int32_t w, int32_t h);

// In the BackBuffer only: every non-zero pixel of the rectangle becomes colour.
void TintRect(int32_t x, int32_t y, int32_t w, int32_t h, uint16_t colour);

constexpr uint16_t BandBlue = 0x001C;
constexpr uint16_t HighlightPink = 0xF814;
