// The handheld's screen: 240 by 320 pixels, portrait. The BackBuffer, the
// display memory and every host's picture have this size.
#pragma once

#include <cstdint>

constexpr int32_t ScreenWidth = 240;
constexpr int32_t ScreenHeight = 320;
