#include "game/overlays.h"

#include <cstdio>

#include "game/bird.h"
#include "system/clamp.h"
#include "game/effects.h"
#include "game/game_variables.h"
#include "game/items.h"
#include "game/main_loop.h"
#include "game/random.h"
#include "game/score_line.h"
#include "gfx/blitter.h"
#include "gfx/sprite_sheet.h"
#include "gfx/text.h"
#include "settings/settings.h"
#include "sound/sound.h"

StarFieldArrays StarField = {};
int8_t StarFlickerTimer = 0;
char MessageText[32] = {};
int8_t MessageTimer = 0;

namespace {

// A run starts with steady stars (NewGame places them) and no message.
const GameVariable OverlayVariableList[] = {
    GAME_VARIABLE(StarField, KeptByNewGame),
    GAME_VARIABLE(StarFlickerTimer, 0),
    GAME_VARIABLE(MessageText, KeptByNewGame),
    GAME_VARIABLE(MessageTimer, 0),
};

}  // namespace

GameVariableList OverlayVariables() { return ListOf(OverlayVariableList); }

void ResetOverlayState() { ResetVariables(OverlayVariables()); }

namespace {

constexpr int32_t StarSheetY = 64;
constexpr int32_t BarSheetX = 32;
constexpr int32_t BarSheetY = 64;
constexpr int32_t BarArtWidth = SheetWidth - BarSheetX;  // 224
constexpr int32_t BarHeight = 4;
constexpr int32_t MostMutekiFrames = 240;
constexpr int32_t MostHighScore = 32767;

}  // namespace

void UpdateStars() {
  for (int i = 0; i < StarCount; ++i) {
    if (RushTimer) {
      // Streaming down; back in at the top of the play field.
      StarField.Y[i] += 5;
      if (StarField.Y[i] > ScreenHeight) StarField.Y[i] = ScoreLineHeight;
    } else if (ShakeTimer) {
      StarField.X[i] = Clamp(StarField.X[i] + RandomBelow(5) - 2, 0, 235);
      StarField.Y[i] = Clamp(StarField.Y[i] + RandomBelow(5) - 2, 16, 315);
    }
    // The flicker shows the field only every other frame.
    if (StarFlickerTimer % 2 == 0) {
      BlitRect(BackBuffer, StarField.X[i], StarField.Y[i], 5, 5, SpriteSheet, (i % 4) * 8, StarSheetY, 0);
    }
  }
}

// Also counts down MutekiTimer (and caps it at the bar's longest).
void DrawMutekiBar() {
  if (!MutekiTimer) return;
  // Several pick-ups in a row cannot store more than the bar can show.
  if (MutekiTimer > MostMutekiFrames) MutekiTimer = MostMutekiFrames;
  MutekiTimer -= 1;
  const int32_t width = MutekiTimer;
  const int32_t fromArt = width < BarArtWidth ? width : BarArtWidth;
  BlitRect(BackBuffer, 0, 16, fromArt, BarHeight, SpriteSheet, BarSheetX, BarSheetY, 1);
  // The art is 224 pixels wide; a longer bar repeats its last column.
  for (int32_t x = BarArtWidth; x < width; ++x) {
    BlitRect(BackBuffer, x, 16, 1, BarHeight, SpriteSheet, BarSheetX + BarArtWidth - 1, BarSheetY, 1);
  }
}

void CheckDeath() {
  if (Power != 0 || PlayerDead) return;
  PlayerDead = 1;
  GameState = GameOver;
  ButtonLatch = 1;
  SpawnDebris(PlayerX, PlayerY, 0, 0);  // the bird's first sprite frame
  PlayEffect(SoundDeathCrunch);
}

// Also raises the high score to the run's score.
void DrawGameOver() {
  // Runs in every GameOver frame, so points that arrive after the death
  // still count. The record holds 16 bits: a larger score is kept as the
  // largest it can hold rather than wrapping negative.
  if (Score > SaveRecord.highScore) {
    SaveRecord.highScore = static_cast<int16_t>(Score > MostHighScore ? MostHighScore : Score);
  }
  DrawSheetText(4, 11, "Game Over");
  DrawHighScore(13);
}

void ShowMessage(const char* text) {
  std::snprintf(MessageText, sizeof MessageText, "%s", text);
  MessageTimer = 8;
}

// Also counts down MessageTimer.
void DrawMessage() {
  if (!MessageTimer) return;
  MessageTimer -= 1;
  DrawCentredText(12, MessageText);
}
