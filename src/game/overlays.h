// The starfield, the invincibility bar, the message line, the death check
// and the game-over texts.
#pragma once

#include <cstdint>

#include "game/game_variables.h"

constexpr int StarCount = 48;

struct StarFieldArrays {
  int32_t X[StarCount];
  int32_t Y[StarCount];
};

extern StarFieldArrays StarField;
extern int8_t StarFlickerTimer;
extern char MessageText[32];
extern int8_t MessageTimer;

void UpdateStars();
// Counts down MutekiTimer and draws the bar as long as what is left.
void DrawMutekiBar();
void CheckDeath();
// Raises the high score to the score, then draws "Game Over" and "HS-%d0".
void DrawGameOver();
// Puts the text on the message line for eight frames.
void ShowMessage(const char* text);
// Counts down MessageTimer and draws the message while it runs.
void DrawMessage();

// Every variable of the starfield and the overlays, with the value NewGame
// gives it.
GameVariableList OverlayVariables();
// Puts them back to their process-start values.
void ResetOverlayState();
