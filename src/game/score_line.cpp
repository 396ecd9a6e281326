/*
 * Formats scores with a literal 0 appended, as they count tens: 123 shows as 1230.
 */
#include "game/score_line.h"

#include <cstdio>

#include "game/bird.h"
#include "game/items.h"
#include "gfx/blitter.h"
#include "gfx/text.h"
#include "settings/settings.h"

void DrawScoreLine() {
  char line[32];
  std::snprintf(line, sizeof line, "SC-%5d0 PW-%d", Score, Power);
  // Painted before the text, which it would otherwise cover.
  FillRectBlue(BackBuffer, 0, 0, ScreenWidth, ScoreLineHeight);
  DrawCentredText(0, line);
}

void DrawHighScore(int32_t row) {
  char line[32];
  std::snprintf(line, sizeof line, "HS-%d0", SaveRecord.highScore);
  DrawCentredText(row, line);
}
