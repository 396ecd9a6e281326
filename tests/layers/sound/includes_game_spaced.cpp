// Planted: the sound reaches up into the game, with spaces after the #.
#include "settings/settings.h"
#  include "game/items.h"

int PlantedSpaced() { return ItemSlots; }
