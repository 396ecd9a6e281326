/*
 * Resets the modules one after another and maps a module number to its variable list, which
 * NewGame walks from 0 to GameModuleCount - 1.
 */
#include "game/game_reset.h"

#include "game/bird.h"
#include "game/creatures.h"
#include "game/effects.h"
#include "game/items.h"
#include "game/main_loop.h"
#include "game/overlays.h"
#include "game/random.h"
#include "settings/settings.h"
#include "sound/sound.h"

GameVariableList GameModuleVariables(int module) {
  switch (module) {
    case 0: return BirdVariables();
    case 1: return CreatureVariables();
    case 2: return ItemVariables();
    case 3: return EffectVariables();
    case 4: return OverlayVariables();
    case 5: return MainLoopVariables();
    // An empty list makes the loops over it do nothing for a number out of range.
    default: return GameVariableList{nullptr, 0};
  }
}

void ResetGameState() {
  ResetMainLoopState();
  ResetBirdState();
  ResetCreatureState();
  ResetItemState();
  ResetEffectState();
  ResetOverlayState();
  ResetRandom();
  ResetSoundRules();
  ResetSettings();
}
