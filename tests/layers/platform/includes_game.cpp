// Planted: the platform reaches up into the game.
#include "system/system.h"
#include "game/bird.h"

int PlantedUp() { return PlayerX; }
