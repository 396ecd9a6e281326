// The creatures, the free-spot search that creatures and items share, the
// spawning and the schedule that brings ever harder kinds onto the field.
#pragma once

#include <cstdint>

#include "game/game_variables.h"

enum CreatureKind : int8_t {
  NoCreature = 0,
  Obstacle = 1,
  Appearing = 2,
  SideWalker = 3,
  UpDownWalker = 4,
  WaveRider = 5,
  SideRunner = 6,
  Bouncer = 7,
  UpDownShooter = 8,
  Creeper = 9,
  Jitterer = 10,
  Swayer = 11,
  Dasher = 12,
  Diver = 13,
  Wanderer = 14,
};

constexpr int CreatureSlots = 128;

struct CreatureTableArrays {
  int8_t Kind[CreatureSlots];
  int32_t X[CreatureSlots];
  int32_t Y[CreatureSlots];
  int32_t Dir[CreatureSlots];    // +1 / -1; the pending kind while appearing
  int32_t Count[CreatureSlots];  // per-kind counter
  int32_t Frame[CreatureSlots];  // sprite frame 0..31
};

extern CreatureTableArrays CreatureTable;
extern int32_t SpotX;
extern int32_t SpotY;
extern int32_t Level;
extern int32_t WaveTimer;

// How many candidates FindFreeSpot tries before it gives up.
constexpr int FreeSpotAttempts = 4096;

// Looks for a position at least 16 pixels away, on one axis, from the bird
// and from every item and creature in use; leaves it in SpotX, SpotY and
// returns true. Returns false when no candidate was free within
// FreeSpotAttempts tries.
bool FindFreeSpot();

// Places a creature of kind 1 (obstacle) or 2 (appearing, to become pending;
// pending above 14 asks for a random kind) at a free spot.
void SpawnCreature(int32_t kind, int32_t pending);

void RunCreatureSchedule();
void UpdateCreatures();

// Every variable of the creatures, with the value NewGame gives it.
GameVariableList CreatureVariables();
// Puts the creatures' variables back to their process-start values.
void ResetCreatureState();

// Sheet position of creature sprite frame f.
inline int32_t CreatureSheetX(int32_t frame) { return (frame % 16) * 16; }
inline int32_t CreatureSheetY(int32_t frame) { return (frame / 16 + 2) * 16; }
