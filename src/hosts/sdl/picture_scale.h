// The game's 240 x 320 picture (0x00RRGGBB) scaled into a rectangle of
// pixels as the window shows it: by a whole factor, every pixel a sharp
// square; or to any other size sharply, as if scaled up to the next whole
// multiple and then smoothly down, so that only where two of the game's
// pixels meet does one pixel of the result blend them. Pure arithmetic
// over memory, shared by the window and its tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Each row is widened once into the first of its factor rows, which is then
// copied into the others. pitch: pixels from one row of out to the next.
void ScaleWhole(const uint32_t* picture, int32_t factor, uint32_t* out, ptrdiff_t pitch);
// The pixels from x0 to x1 (not included) of one row of the picture, into
// the factor rows at out (where the row's pixel 0 goes).
void ScaleWholeRow(const uint32_t* row, int32_t factor, int32_t x0, int32_t x1, uint32_t* out, ptrdiff_t pitch);

// Where a row of the picture differs from the row before: from *x0 to *x1
// (not included); false when the two are the same.
bool ChangedSpan(const uint32_t* now, const uint32_t* before, int32_t* x0, int32_t* x1);

// Where one pixel of a scaled axis takes its colour: from the game's pixel
// first, blended with its neighbour second by weight / 256 (weight 0: first
// alone).
struct SharpTap {
  int16_t first;
  int16_t second;
  uint16_t weight;
};

// The taps of an axis of size pixels over source pixels (size >= 1).
void SharpTaps(int32_t source, int32_t size, SharpTap* taps);

// What the sharp scaling keeps from one picture to the next: the taps of
// the size last asked for and two rows scaled across.
struct SharpScaler {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<SharpTap> columns;
  std::vector<SharpTap> rows;
  std::vector<uint32_t> across[2];
  int32_t acrossRow[2] = {-1, -1};
};

// The picture at width x height, sharp as said above.
void ScaleSharp(SharpScaler& scaler, const uint32_t* picture, int32_t width, int32_t height, uint32_t* out,
                ptrdiff_t pitch);

// Whole multiples through ScaleWhole, every other size through ScaleSharp.
void ScalePicture(SharpScaler& scaler, const uint32_t* picture, int32_t width, int32_t height, uint32_t* out,
                  ptrdiff_t pitch);

// The overlay's RGB565 pixels (no header) as 0x00RRGGBB over 0x00RRGGBB
// pixels: the overlay's where they are not 0, the others' elsewhere.
// ExpandOverlay turns them into 0xFFRRGGBB (0: see-through) once;
// ComposeOverlayRow lays such a row over a row of the picture.
void ComposeOverlay(const uint32_t* picture, const uint16_t* overlay, uint32_t* out);
void ExpandOverlay(const uint16_t* overlay, uint32_t* out);
void ComposeOverlayRow(const uint32_t* row, const uint32_t* overlay, uint32_t* out);
