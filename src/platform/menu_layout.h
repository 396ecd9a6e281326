// The menu screen's layout: its rows on the 13-pixel text grid, the band
// of x that reacts to the stylus, the two halves of the "--Wait++" row, and
// where keys and buttons put the stylus on a row. The game draws and
// hit-tests the menu by it, the input's menu keys aim by it and the tests
// touch by it, so that none of them can drift from the others.
#pragma once

#include <cstdint>

// The rows, as text rows: row r spans y = 13r + 2 .. 13r + 14.
constexpr int32_t MenuTitleRow = 0;  // "Menu"
constexpr int32_t MenuResetRow = 2;
constexpr int32_t MenuSoundRow = 3;
constexpr int32_t MenuWaitRow = 4;
constexpr int32_t MenuQuitRow = 5;
constexpr int32_t MenuFirstRow = MenuResetRow;
constexpr int32_t MenuLastRow = MenuQuitRow;
constexpr int32_t MenuLastHighlightRow = 7;  // rows 6 and 7 hold no text but light up
constexpr int32_t MenuFirstCloseRow = 9;     // from here down a touch closes the menu
constexpr int32_t MenuTextColumn = 5;        // the entries' first text column
constexpr int32_t MenuTitleColumn = 7;

constexpr int32_t MenuRowHeight = 13;
constexpr int32_t MenuRowTop(int32_t row) { return MenuRowHeight * row + 2; }
// The row under a stylus y, rounding toward zero; widened, so that no pen
// position a replay can carry overflows.
constexpr int32_t MenuRowOf(int32_t y) { return static_cast<int32_t>((static_cast<int64_t>(y) - 2) / MenuRowHeight); }

// Only x strictly between these reacts: 66..168.
constexpr int32_t MenuBandLeft = 65;
constexpr int32_t MenuBandRight = 169;
constexpr bool InMenuBand(int32_t x) { return x > MenuBandLeft && x < MenuBandRight; }
// On the Wait row the cells of "--Wa" (x below this) lower the wait and
// the rest raises it.
constexpr int32_t MenuWaitRaiseX = 117;

// Where keys and buttons put the stylus: the middle of a row's height, in
// the band, and on the Wait row in its lowering or its raising half.
constexpr int32_t MenuStylusX = 100;
constexpr int32_t MenuWaitLowerStylusX = 90;
constexpr int32_t MenuWaitRaiseStylusX = 142;
constexpr int32_t MenuStylusY(int32_t row) { return MenuRowTop(row) + 6; }

static_assert(InMenuBand(MenuStylusX) && InMenuBand(MenuWaitLowerStylusX) && InMenuBand(MenuWaitRaiseStylusX),
              "the keys' stylus lies in the band that reacts");
static_assert(MenuWaitLowerStylusX < MenuWaitRaiseX && MenuWaitRaiseStylusX >= MenuWaitRaiseX,
              "the keys' stylus lies in the Wait row's halves");
static_assert(MenuRowOf(MenuStylusY(MenuLastRow)) == MenuLastRow, "the stylus row is the row");
