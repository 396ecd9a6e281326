#include "game/score_line.h"

#include <cstdio>
#include <cstring>

#include "game/bird.h"
#include "game/items.h"
#include "gfx/blitter.h"
#include "gfx/text.h"

void DrawScoreLine() {
  char line[32];
  std::snprintf(line, sizeof line, "SC-%5d0 PW-%d", Score, Power);
  FillRectBlue(BackBuffer, 0, 0, ScreenWidth, 16);
  DrawSheetText(CentredColumn(static_cast<uint32_t>(std::strlen(line))), 0, line);
}
