// Items, the waves of link items, the chain and its announcements, and the
// score.
#pragma once

#include <cstdint>

#include "game/game_variables.h"

enum ItemKind : int8_t {
  NoItem = 0,
  Turner = 1,
  Link = 2,
  FivePoints = 3,
  Gather = 4,
  TwoPoints = 5,
  Sweeper = 6,
  Warp = 7,
  Quake = 8,
  Muteki = 9,
  Hazard = 10,
  FlyerCall = 11,
  Flyer = 12,
  PowerUp = 13,
  SpeedUp = 14,
  Rush = 15,
};

constexpr int ItemSlots = 128;

struct ItemTableArrays {
  int8_t Kind[ItemSlots];
  int32_t X[ItemSlots];
  int32_t Y[ItemSlots];
};

extern ItemTableArrays ItemTable;
extern int32_t Score;         // in tens of points
extern int32_t LinkCount;     // the chain, 0..20
extern int8_t PendingLinks;
extern int8_t NoLinkFrames;
extern int32_t LinkPicture;   // 0..15
extern int8_t GatherActive;
extern int8_t PendingFlyers;
extern int32_t RushTimer;
extern int8_t BonusTimer;
extern uint8_t LinkSeen;      // a link item was in the table in this frame's UpdateItems

void SpawnItems();
void UpdateItems();
void CheckLinkWave();

// Every variable of the items and the chain, with the value NewGame gives it.
GameVariableList ItemVariables();
// Puts the items' variables back to their process-start values.
void ResetItemState();

// Puts an item of the kind into the free slot at a free spot. When no free
// spot is found the slot stays free and false is returned.
bool PlaceItemInSlot(int32_t slot, int8_t kind);
