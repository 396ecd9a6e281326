// Text in the sheet's 13 x 13 font on the 13-pixel text grid.
#pragma once

#include <cstdint>

// Draws text from text cell (column, row): x = 13 * column, y = 13 * row + 2.
void DrawSheetText(int32_t column, int32_t row, const char* text);

// The same glyphs at pixel (x, y) of any destination the blitter takes.
void DrawSheetTextAt(uint16_t* destination, int32_t x, int32_t y, const char* text);

// Column at which a text of the given length is centred: (18 - length) / 2,
// the difference taken as an unsigned 32-bit number before the halving. A
// text longer than 18 characters starts at column 0.
int32_t CentredColumn(uint32_t length);

// Draws text on the row, at its centred column.
void DrawCentredText(int32_t row, const char* text);
