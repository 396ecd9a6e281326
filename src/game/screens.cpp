#include "game/screens.h"

#include <cstdio>
#include <cstring>

#include "game/bird.h"
#include "game/items.h"
#include "game/main_loop.h"
#include "game/random.h"
#include "gfx/blitter.h"
#include "gfx/sprite_sheet.h"
#include "gfx/text.h"
#include "settings/settings.h"
#include "sound/sound.h"

const char CreditLine[] = "(c) tavoni";

namespace {

constexpr int32_t LogoSheetX = 193;
constexpr int32_t LogoSheetY = 145;

}  // namespace

void ShowTitleScreen() {
  FillRectBlack(BackBuffer, 0, 0, ScreenWidth, ScreenHeight);
  RandomNext();
  char line[32];
  std::snprintf(line, sizeof line, "HS-%d0", SaveRecord.highScore);
  DrawSheetText(CentredColumn(static_cast<uint32_t>(std::strlen(line))), 0, line);
  BlitRect(BackBuffer, 94, 48, 61, 27, SpriteSheet, LogoSheetX, LogoSheetY, 1);
  DrawSheetText(4, 12, "Push Button");
  DrawSheetText(5, 21, CreditLine);
  GameState = Title;
  Score = 0;
  Power = 3;
}

void MenuStep() {
  FillRectBlack(BackBuffer, 0, 0, ScreenWidth, ScreenHeight);
  char line[32];
  DrawSheetText(7, 0, "Menu");
  DrawSheetText(5, 2, "Reset");
  DrawSheetText(5, 3, SaveRecord.soundOn ? "Sound:on" : "Sound:off");
  std::snprintf(line, sizeof line, "--Wait++ %2d", static_cast<int>(SaveRecord.wait));
  DrawSheetText(5, 4, line);
  DrawSheetText(5, 5, "Quit");

  if (StylusTap == 0 && StylusPhase != Released) return;
  const int32_t x = StylusX;
  if (x <= 65 || x >= 169) return;
  // Widened, so that no pen position a replay can carry overflows.
  const int32_t row = static_cast<int32_t>((static_cast<int64_t>(StylusY) - 2) / 13);
  if (StylusPhase == Held) {
    if (row >= 2 && row <= 7) TintRect(0, 13 * row + 2, ScreenWidth, 13, HighlightPink);
    return;
  }
  if (StylusPhase != Released) return;

  StylusTap = 0;
  switch (row) {
    case 2:
      ShowTitleScreen();
      break;
    case 3:
      if (!SoundUnavailable) SaveRecord.soundOn = SaveRecord.soundOn ? 0 : 1;
      break;
    case 4:
      if (x < 117) {
        if (SaveRecord.wait != 1) --SaveRecord.wait;
      } else {
        if (SaveRecord.wait != 30) ++SaveRecord.wait;
      }
      break;
    case 5:
      GameState = Quit;
      break;
    default:
      if (row >= 9) GameState = MenuReturnState;
      break;
  }
}
