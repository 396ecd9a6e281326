#include "game/new_game.h"

#include "game/bird.h"
#include "game/creatures.h"
#include "game/effects.h"
#include "game/items.h"
#include "game/main_loop.h"
#include "game/overlays.h"
#include "game/random.h"
#include "game/score_line.h"
#include "gfx/text.h"

void NewGame() {
  for (int i = 0; i < ItemSlots; ++i) ItemTable.Kind[i] = 0;
  for (int i = 0; i < CreatureSlots; ++i) CreatureTable.Kind[i] = 0;
  for (int i = 0; i < DebrisSlots; ++i) DebrisTable.Life[i] = 0;
  for (int i = 0; i < PopupSlots; ++i) PopupTable.Life[i] = 0;
  for (int i = 0; i < ShotSlots; ++i) ShotTable.Active[i] = 0;

  for (int i = 0; i < StarCount; ++i) {
    StarField.X[i] = RandomBelow(235);
    StarField.Y[i] = RandomBelow(315);
  }

  SpawnCreature(Obstacle, 0);
  SpawnCreature(Obstacle, 0);

  RushTimer = 0;
  BonusTimer = 0;
  SpeedBonus = 0;
  ShakeTimer = 0;
  PendingFlyers = 0;
  StarFlickerTimer = 0;
  PlayerFrame = 0;
  GatherActive = 0;
  PendingLinks = 8;
  PlayerX = 112;
  PlayerY = 152;
  PlayerDX = 0;
  PlayerDY = 0;
  PlayerDir = DirRight;
  ButtonLatch = 1;
  MessageTimer = 0;
  LinkPicture = 0;
  Level = 6;
  WaveTimer = 0;
  HurtCooldown = 20;
  MutekiTimer = 0;
  PlayerDead = 0;
  NoLinkFrames = 0;

  GameState = Playing;
  DrawScoreLine();
}
