// The one picture source of the game: a 256 x 192 RGB565 image with its
// 4-byte header (u16 width, u16 height), generated at build time from the
// pixel grids in assets/sprites. Pixel value 0 is the colour key.
#pragma once

#include <cstdint>

constexpr int32_t SheetWidth = 256;
constexpr int32_t SheetHeight = 192;
constexpr int32_t SheetWords = 2 + SheetWidth * SheetHeight;

extern const uint16_t SpriteSheet[SheetWords];
static_assert(sizeof(uint16_t) * SheetWords == 98308, "the sheet image is 98,308 bytes");

// Places in the sheet that more than one module uses.
constexpr int32_t MenuIconSheetX = 240;
constexpr int32_t MenuIconSheetY = 16;
