// Planted: the settings reach up into the game by a relative path, which
// the compiler would follow from the sources' own folder.
#include "../game/bird.h"
