// The player's bird: position, heading, speed, animation, and the values
// that say how vulnerable it is.
#pragma once

#include <cstdint>

#include "game/game_variables.h"

enum PlayerDirection : int32_t {
  DirUp = 0,
  DirRight = 1,
  DirDown = 2,
  DirLeft = 3,
};

extern int32_t PlayerX;
extern int32_t PlayerY;
extern int32_t PlayerDir;
extern int32_t PlayerDX;
extern int32_t PlayerDY;
extern int32_t PlayerAnim;
extern int32_t PlayerFrame;
extern int8_t TurnRightLatch;
extern int8_t TurnLeftLatch;
extern int32_t SpeedBonus;
extern int32_t Power;
extern int32_t HurtCooldown;  // frames the bird is safe (and blinks) after a hurt
extern int32_t MutekiTimer;
extern int8_t ShakeTimer;
extern uint8_t PlayerDead;

// HurtCooldown after the bird is hurt by a creature, a shot or the hazard.
constexpr int32_t HurtFrames = 12;

// Speed, animation, heading, turning, movement, shake and wrap.
void MovePlayer();

// Counts down HurtCooldown and draws the bird (blinking while it runs).
void DrawPlayer();

// Every variable of the bird, with the value NewGame gives it.
GameVariableList BirdVariables();
// Puts the bird's variables back to their process-start values.
void ResetBirdState();
