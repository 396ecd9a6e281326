#include "game/screens.h"

#include <cstdio>

#include "game/bird.h"
#include "game/items.h"
#include "game/main_loop.h"
#include "game/random.h"
#include "game/score_line.h"
#include "gfx/blitter.h"
#include "gfx/sprite_sheet.h"
#include "gfx/text.h"
#include "settings/settings.h"
#include "sound/sound.h"

const char CreditLine[] = "(c) tavoni";

namespace {

constexpr int32_t LogoSheetX = 193;
constexpr int32_t LogoSheetY = 145;

// The menu's rows (text rows of 13 pixels from y = 2) and what they do.
constexpr int32_t ResetRow = 2;
constexpr int32_t SoundRow = 3;
constexpr int32_t WaitRow = 4;
constexpr int32_t QuitRow = 5;
constexpr int32_t LastHighlightRow = 7;  // rows 6 and 7 hold no text but light up
constexpr int32_t FirstCloseRow = 9;     // from here down a touch closes the menu

// Only the band x = 66..168 reacts; on the Wait row the cells of "--Wa"
// (x < WaitRaiseX) lower the wait and the rest raises it.
constexpr int32_t MenuBandLeft = 65;
constexpr int32_t MenuBandRight = 169;
constexpr int32_t WaitRaiseX = 117;
constexpr uint8_t ShortestWait = 1;
constexpr uint8_t LongestWait = 30;

}  // namespace

// Also resets the state: one random value drawn, GameState Title, Score 0, Power 3.
void ShowTitleScreen() {
  FillRectBlack(BackBuffer, 0, 0, ScreenWidth, ScreenHeight);
  RandomNext();
  DrawHighScore(0);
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
  DrawSheetText(5, ResetRow, "Reset");
  DrawSheetText(5, SoundRow, SaveRecord.soundOn ? "Sound:on" : "Sound:off");
  std::snprintf(line, sizeof line, "--Wait++ %2d", static_cast<int>(SaveRecord.wait));
  DrawSheetText(5, WaitRow, line);
  DrawSheetText(5, QuitRow, "Quit");

  if (StylusTap == 0 && StylusPhase != Released) return;
  const int32_t x = StylusX;
  if (x <= MenuBandLeft || x >= MenuBandRight) return;
  // Widened, so that no pen position a replay can carry overflows.
  const int32_t row = static_cast<int32_t>((static_cast<int64_t>(StylusY) - 2) / 13);
  if (StylusPhase == Held) {
    if (row >= ResetRow && row <= LastHighlightRow) TintRect(0, 13 * row + 2, ScreenWidth, 13, HighlightPink);
    return;
  }
  if (StylusPhase != Released) return;

  StylusTap = 0;
  switch (row) {
    case ResetRow:
      ShowTitleScreen();
      break;
    case SoundRow:
      if (!SoundUnavailable) SaveRecord.soundOn = SaveRecord.soundOn ? 0 : 1;
      break;
    case WaitRow:
      if (x < WaitRaiseX) {
        if (SaveRecord.wait != ShortestWait) --SaveRecord.wait;
      } else {
        if (SaveRecord.wait != LongestWait) ++SaveRecord.wait;
      }
      break;
    case QuitRow:
      GameState = Quit;
      break;
    default:
      if (row >= FirstCloseRow) GameState = MenuReturnState;
      break;
  }
}
