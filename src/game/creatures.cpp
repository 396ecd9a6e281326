#include "game/creatures.h"

CreatureTableArrays CreatureTable = {};
int32_t SpotX = 0;
int32_t SpotY = 0;
int32_t Level = 0;
int32_t WaveTimer = 0;

bool FindFreeSpot() {
  return false;
}

void SpawnCreature(int32_t kind, int32_t pending) {}

void RunCreatureSchedule() {}

void UpdateCreatures() {}
