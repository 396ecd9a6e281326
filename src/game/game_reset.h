// Puts every variable of the game, the graphics, the sound rules and the
// settings record back to its process-start value, so that one process can
// run many independent sessions (tests, replays).
#pragma once

void ResetGameState();
