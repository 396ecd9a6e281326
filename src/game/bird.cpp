#include "game/bird.h"

#include "game/creatures.h"
#include "game/game_variables.h"
#include "game/main_loop.h"
#include "game/random.h"
#include "gfx/blitter.h"
#include "gfx/sprite_sheet.h"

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

namespace {

// The wing beat: frame offset within the heading's three frames, by
// PlayerAnim.
const int32_t PlayerAnimTable[4] = {0, 1, 2, 0};

constexpr int32_t BaseSpeed = 4;
constexpr int32_t BirdSheetRow = 0;
constexpr int32_t InvincibleBirdSheetRow = 160;

// The bird at the start of a run: in the middle, heading right, blinking
// for 20 frames. Power is set by the title screen; the wing beat and the
// turn latches carry over.
const GameVariable BirdVariableList[] = {
    GAME_VARIABLE(PlayerX, 112),
    GAME_VARIABLE(PlayerY, 152),
    GAME_VARIABLE(PlayerDir, DirRight),
    GAME_VARIABLE(PlayerDX, 0),
    GAME_VARIABLE(PlayerDY, 0),
    GAME_VARIABLE(PlayerAnim, KeptByNewGame),
    GAME_VARIABLE(PlayerFrame, 0),
    GAME_VARIABLE(TurnRightLatch, KeptByNewGame),
    GAME_VARIABLE(TurnLeftLatch, KeptByNewGame),
    GAME_VARIABLE(SpeedBonus, 0),
    GAME_VARIABLE(Power, KeptByNewGame),
    GAME_VARIABLE(HurtCooldown, 20),
    GAME_VARIABLE(MutekiTimer, 0),
    GAME_VARIABLE(ShakeTimer, 0),
    GAME_VARIABLE(PlayerDead, 0),
};

}  // namespace

GameVariableList BirdVariables() { return ListOf(BirdVariableList); }

void ResetBirdState() { ResetVariables(BirdVariables()); }

void MovePlayer() {
  const int32_t speed = BaseSpeed + SpeedBonus;
  PlayerAnim = (PlayerAnim + 1) % 4;
  const int32_t a = PlayerAnimTable[PlayerAnim];

  // The velocity comes from the heading the frame starts with, so a turn
  // below shows in the movement only from the next frame on.
  switch (PlayerDir) {
    case DirUp:
      PlayerDX = 0;
      PlayerDY = -speed;
      PlayerFrame = 9 + a;
      break;
    case DirRight:
      PlayerDX = speed;
      PlayerDY = 0;
      PlayerFrame = a;
      break;
    case DirDown:
      PlayerDX = 0;
      PlayerDY = speed;
      PlayerFrame = 3 + a;
      break;
    case DirLeft:
      PlayerDX = -speed;
      PlayerDY = 0;
      PlayerFrame = 6 + a;
      break;
    default:
      break;
  }

  // One press turns once: a latch stays set while its key is held. With both
  // keys newly down, Right turns now and Left in the next frame.
  const bool right = KeyPressed[KeyRight] != 0;
  const bool left = KeyPressed[KeyLeft] != 0;
  if (right && !TurnRightLatch) {
    TurnRightLatch = 1;
    PlayerDir = (PlayerDir + 1) % 4;
  } else if (left && !TurnLeftLatch) {
    TurnLeftLatch = 1;
    PlayerDir = PlayerDir == 0 ? 3 : PlayerDir - 1;
  }
  if (!right) TurnRightLatch = 0;
  if (!left) TurnLeftLatch = 0;

  PlayerX += PlayerDX;
  PlayerY += PlayerDY;

  if (ShakeTimer) {
    PlayerX += RandomBelow(5) - 2;
    PlayerY += RandomBelow(5) - 2;
  }

  // The bird leaves the field completely before it comes back on the other
  // side; every wrap leaves an obstacle behind.
  if (PlayerX > ScreenWidth) {
    PlayerX = -16;
    SpawnCreature(Obstacle, 0);
  } else if (PlayerX < -16) {
    PlayerX = ScreenWidth;
    SpawnCreature(Obstacle, 0);
  }
  if (PlayerY > ScreenHeight) {
    PlayerY = 0;
    SpawnCreature(Obstacle, 0);
  } else if (PlayerY < 0) {
    PlayerY = ScreenHeight;
    SpawnCreature(Obstacle, 0);
  }
}

// Also counts down HurtCooldown, as step 9 of the play frame does.
void DrawPlayer() {
  if (HurtCooldown) --HurtCooldown;
  // Shown only in even cooldown frames: the bird blinks while it is
  // protected after a hurt or at the start of a run.
  if (HurtCooldown % 2 == 0) {
    const int32_t row = MutekiTimer ? InvincibleBirdSheetRow : BirdSheetRow;
    BlitRect(BackBuffer, PlayerX, PlayerY, 16, 16, SpriteSheet, PlayerFrame * 16, row, 0);
  }
}
