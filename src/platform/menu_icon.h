// The menu icon in the lower right corner of every frame, and the corner
// under it where a touch opens or closes the menu. The game, the hosts'
// inputs and the generated inputs of tests all go by these.
#pragma once

#include <cstdint>

#include "system/screen.h"

constexpr int32_t MenuIconSize = 16;
constexpr int32_t MenuIconX = ScreenWidth - MenuIconSize;   // 224
constexpr int32_t MenuIconY = ScreenHeight - MenuIconSize;  // 304

// A touch whose pen-down point lies at x >= MenuCornerX and y >= MenuCornerY
// is a menu-corner touch; the icon's own left column and top row are not.
constexpr int32_t MenuCornerX = MenuIconX + 1;  // 225
constexpr int32_t MenuCornerY = MenuIconY + 1;  // 305
inline bool InMenuCorner(int32_t x, int32_t y) { return x >= MenuCornerX && y >= MenuCornerY; }

// Where a tap on the icon from a key or a button touches: its middle.
constexpr int32_t MenuIconTapX = MenuIconX + MenuIconSize / 2;  // 232
constexpr int32_t MenuIconTapY = MenuIconY + MenuIconSize / 2;  // 312
