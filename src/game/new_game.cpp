/*
 * Prepares a run in order: empty tables, stars, first obstacles, run variables, then the switch to
 * Playing. The random generator is not reset, so successive runs continue its sequence.
 */
#include "game/new_game.h"

#include "game/bird.h"
#include "game/creatures.h"
#include "game/effects.h"
#include "game/game_reset.h"
#include "game/items.h"
#include "game/main_loop.h"
#include "game/overlays.h"
#include "game/random.h"
#include "game/score_line.h"
#include "gfx/text.h"

void NewGame() {
  // Only the in-use markers are cleared; the other columns keep old values.
  for (int i = 0; i < ItemSlots; ++i) ItemTable.Kind[i] = 0;
  for (int i = 0; i < CreatureSlots; ++i) CreatureTable.Kind[i] = 0;
  for (int i = 0; i < DebrisSlots; ++i) DebrisTable.Life[i] = 0;
  for (int i = 0; i < PopupSlots; ++i) PopupTable.Life[i] = 0;
  for (int i = 0; i < ShotSlots; ++i) ShotTable.Active[i] = 0;

  for (int i = 0; i < StarCount; ++i) {
    StarField.X[i] = RandomBelow(235);
    StarField.Y[i] = RandomBelow(315);
  }

  // Must follow the clearing of CreatureTable, which would erase both obstacles.
  SpawnCreature(Obstacle, 0);
  SpawnCreature(Obstacle, 0);

  // Each module's run variables, as its list gives them.
  for (int module = 0; module < GameModuleCount; ++module) StartRunVariables(GameModuleVariables(module));

  GameState = Playing;
  DrawScoreLine();
}
