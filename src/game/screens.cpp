/*
 * Paints the title and the menu straight into BackBuffer and turns the stylus state into changes
 * of GameState and SaveRecord. MenuStep draws the whole menu before it looks at the stylus, so a
 * changed setting shows on the next call. The Reset entry goes through ShowTitleScreen, which
 * paints over the menu just drawn.
 */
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
#include "platform/menu_layout.h"
#include "settings/settings.h"
#include "sound/sound.h"

const char CreditLine[] = "(c) tavoni";

namespace {

constexpr int32_t LogoSheetX = 193;
constexpr int32_t LogoSheetY = 145;

constexpr uint8_t ShortestWait = 1;
constexpr uint8_t LongestWait = 30;

}  // namespace

// Also resets the state: one random value drawn, GameState Title, Score 0, Power 3.
void ShowTitleScreen() {
  FillRectBlack(BackBuffer, 0, 0, ScreenWidth, ScreenHeight);
  // The value is dropped, but the draw moves the generator on, so the number of title calls
  // affects what a later run draws.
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
  DrawSheetText(MenuTitleColumn, MenuTitleRow, "Menu");
  DrawSheetText(MenuTextColumn, MenuResetRow, "Reset");
  DrawSheetText(MenuTextColumn, MenuSoundRow, SaveRecord.soundOn ? "Sound:on" : "Sound:off");
  std::snprintf(line, sizeof line, "--Wait++ %2d", static_cast<int>(SaveRecord.wait));
  DrawSheetText(MenuTextColumn, MenuWaitRow, line);
  DrawSheetText(MenuTextColumn, MenuQuitRow, "Quit");

  // Held gets past this test only with StylusTap set; Released passes with or without it.
  if (StylusTap == 0 && StylusPhase != Released) return;
  const int32_t x = StylusX;
  if (!InMenuBand(x)) return;
  const int32_t row = MenuRowOf(StylusY);
  if (StylusPhase == Held) {
    if (row >= MenuFirstRow && row <= MenuLastHighlightRow) {
      // Only non-zero pixels take the colour: the row's letters turn pink and the black stays, so
      // the text has to be drawn first.
      TintRect(0, MenuRowTop(row), ScreenWidth, MenuRowHeight, HighlightPink);
    }
    return;
  }
  if (StylusPhase != Released) return;

  StylusTap = 0;
  switch (row) {
    case MenuResetRow:
      ShowTitleScreen();
      break;
    case MenuSoundRow:
      if (!SoundUnavailable) SaveRecord.soundOn = SaveRecord.soundOn ? 0 : 1;
      break;
    case MenuWaitRow:
      // Left of MenuWaitRaiseX lowers the wait, the rest raises it; at 1 or 30 it stops instead of
      // wrapping.
      if (x < MenuWaitRaiseX) {
        if (SaveRecord.wait != ShortestWait) --SaveRecord.wait;
      } else {
        if (SaveRecord.wait != LongestWait) ++SaveRecord.wait;
      }
      break;
    case MenuQuitRow:
      GameState = Quit;
      break;
    default:
      if (row >= MenuFirstCloseRow) GameState = MenuReturnState;
      break;
  }
}
