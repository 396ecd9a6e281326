#include "game/overlays.h"

#include <cstdio>

#include "game/bird.h"
#include "game/main_loop.h"

StarFieldArrays StarField = {};
int8_t StarFlickerTimer = 0;
char MessageText[32] = {};
int8_t MessageTimer = 0;

void UpdateStars() {}
void DrawMutekiBar() {}

void CheckDeath() {
  if (Power == 0 && !PlayerDead) {
    PlayerDead = 1;
    GameState = GameOver;
    ButtonLatch = 1;
  }
}

void DrawGameOver() {}

void ShowMessage(const char* text) {
  std::snprintf(MessageText, sizeof MessageText, "%s", text);
  MessageTimer = 8;
}

void DrawMessage() {}
