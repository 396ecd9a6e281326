#include "game/effects.h"

ShotTableArrays ShotTable = {};
DebrisTableArrays DebrisTable = {};
PopupTableArrays PopupTable = {};

void SpawnShot(int32_t x, int32_t y) {}
void SpawnDebris(int32_t x, int32_t y, int32_t sheetX, int32_t sheetY) {}
void SpawnPopup(int32_t x, int32_t y, int32_t value) {}
void UpdateShots() {}
void UpdateDebris() {}
void UpdatePopups() {}
