// The starfield, the invincibility bar, the message line, the death check
// and the game-over texts.
#pragma once

#include <cstdint>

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
void DrawMutekiBar();
void CheckDeath();
void DrawGameOver();
void ShowMessage(const char* text);
void DrawMessage();
