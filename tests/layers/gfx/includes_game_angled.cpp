// Planted: the graphics reach up into the game, in angle brackets.
#include <system/screen.h>
#include <game/bird.h>

int PlantedAngled() { return PlayerY; }
