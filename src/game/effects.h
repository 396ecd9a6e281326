// Shots, debris and score popups.
#pragma once

#include <cstdint>

#include "game/game_variables.h"

constexpr int ShotSlots = 16;
constexpr int DebrisSlots = 64;
constexpr int PopupSlots = 32;

struct ShotTableArrays {
  int8_t Active[ShotSlots];
  int32_t X[ShotSlots];
  int32_t Y[ShotSlots];
  int32_t DX[ShotSlots];
  int32_t DY[ShotSlots];
};

struct DebrisTableArrays {
  int8_t Life[DebrisSlots];
  int32_t X[DebrisSlots];
  int32_t Y[DebrisSlots];
  int32_t DX[DebrisSlots];
  int32_t DY[DebrisSlots];
  int32_t SheetX[DebrisSlots];
  int32_t SheetY[DebrisSlots];
};

struct PopupTableArrays {
  int8_t Life[PopupSlots];
  int32_t X[PopupSlots];
  int32_t Y[PopupSlots];
  int32_t Value[PopupSlots];
};

extern ShotTableArrays ShotTable;
extern DebrisTableArrays DebrisTable;
extern PopupTableArrays PopupTable;

void SpawnShot(int32_t x, int32_t y);
void SpawnDebris(int32_t x, int32_t y, int32_t sheetX, int32_t sheetY);
void SpawnPopup(int32_t x, int32_t y, int32_t value);

void UpdateShots();
void UpdateDebris();
// Also breaks the chain (LinkCount := 0) when no popup was alive.
void UpdatePopups();

// Every variable of the shots, debris and popups, with the value NewGame
// gives it.
GameVariableList EffectVariables();
// Puts them back to their process-start values.
void ResetEffectState();
