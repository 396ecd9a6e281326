// Puts every variable of the game, the graphics, the sound rules and the
// settings record back to its process-start value, so that one process can
// run many independent sessions (tests, replays).
#pragma once

#include "game/game_variables.h"

void ResetGameState();

// The variable lists of the game modules: the bird, the creatures, the
// items and the chain, the shots, debris and popups, the starfield and
// overlays, and the main loop. NewGame starts a run from them.
constexpr int GameModuleCount = 6;
GameVariableList GameModuleVariables(int module);
