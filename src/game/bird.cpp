#include "game/bird.h"

int32_t PlayerX = 0;
int32_t PlayerY = 0;
int32_t PlayerDir = 0;
int32_t PlayerDX = 0;
int32_t PlayerDY = 0;
int32_t PlayerAnim = 0;
int32_t PlayerFrame = 0;
int8_t TurnRightLatch = 0;
int8_t TurnLeftLatch = 0;
int32_t SpeedBonus = 0;
int32_t Power = 0;
int32_t HurtCooldown = 0;
int32_t MutekiTimer = 0;
int8_t ShakeTimer = 0;
uint8_t PlayerDead = 0;

void ResetBirdState() {
  PlayerX = PlayerY = PlayerDir = PlayerDX = PlayerDY = 0;
  PlayerAnim = PlayerFrame = 0;
  TurnRightLatch = TurnLeftLatch = 0;
  SpeedBonus = Power = HurtCooldown = MutekiTimer = 0;
  ShakeTimer = 0;
  PlayerDead = 0;
}

void MovePlayer() {}

void DrawPlayer() {
  if (HurtCooldown) --HurtCooldown;
}
