#include "game/items.h"

#include "game/bird.h"
#include "game/contact.h"
#include "game/creatures.h"
#include "game/game_variables.h"
#include "game/item_effects.h"
#include "game/random.h"
#include "game/slots.h"
#include "gfx/blitter.h"
#include "gfx/sprite_sheet.h"

ItemTableArrays ItemTable = {};
int32_t Score = 0;
int32_t LinkCount = 0;
int8_t PendingLinks = 0;
int8_t NoLinkFrames = 0;
int32_t LinkPicture = 0;
int8_t GatherActive = 0;
int8_t PendingFlyers = 0;
int32_t RushTimer = 0;
int8_t BonusTimer = 0;
uint8_t LinkSeen = 0;

namespace {

// A run starts with a wave of eight links on its way and nothing else
// pending. The score is set by the title screen; the chain falls to 0 in
// the first play frame, when no popup is alive.
const GameVariable ItemVariableList[] = {
    GAME_VARIABLE(ItemTable, KeptByNewGame),
    GAME_VARIABLE(Score, KeptByNewGame),
    GAME_VARIABLE(LinkCount, KeptByNewGame),
    GAME_VARIABLE(PendingLinks, 8),
    GAME_VARIABLE(NoLinkFrames, 0),
    GAME_VARIABLE(LinkPicture, 0),
    GAME_VARIABLE(GatherActive, 0),
    GAME_VARIABLE(PendingFlyers, 0),
    GAME_VARIABLE(RushTimer, 0),
    GAME_VARIABLE(BonusTimer, 0),
    GAME_VARIABLE(LinkSeen, KeptByNewGame),
};

}  // namespace

GameVariableList ItemVariables() { return ListOf(ItemVariableList); }

void ResetItemState() { ResetVariables(ItemVariables()); }

namespace {

constexpr int32_t ItemSheetY = 16;
constexpr int32_t LinkSheetY = 176;
constexpr int32_t GatherColumn = 112;

void DrawItem(int32_t slot) {
  const int8_t kind = ItemTable.Kind[slot];
  const int32_t sheetX = kind == Link ? LinkPicture * 16 : (kind - 1) * 16;
  const int32_t sheetY = kind == Link ? LinkSheetY : ItemSheetY;
  BlitRect(BackBuffer, ItemTable.X[slot], ItemTable.Y[slot], 16, 16, SpriteSheet, sheetX, sheetY, 0);
}

}  // namespace

bool PlaceItemInSlot(int32_t slot, int8_t kind) {
  // The slot is taken before the search, as the search looks at the items
  // in use.
  ItemTable.Kind[slot] = kind;
  if (!FindFreeSpot()) {
    ItemTable.Kind[slot] = NoItem;
    return false;
  }
  ItemTable.X[slot] = SpotX;
  ItemTable.Y[slot] = SpotY;
  return true;
}

void SpawnItems() {
  // The links of a wave arrive one per frame; one that finds no room is lost.
  if (PendingLinks) {
    PendingLinks -= 1;
    const int32_t slot = FirstFreeSlot(ItemTable.Kind);
    if (slot >= 0 && PlaceItemInSlot(slot, Link)) NoLinkFrames = 0;
  }

  if (RandomBelow(60) == 0) {
    const int32_t slot = FirstFreeSlot(ItemTable.Kind);
    if (slot >= 0) PlaceItemInSlot(slot, static_cast<int8_t>(RandomBelow(15) + 1));
  }

  // A flyer enters at the left edge at any height; it waits while the table
  // is full.
  if (PendingFlyers && RandomBelow(3) == 0) {
    const int32_t slot = FirstFreeSlot(ItemTable.Kind);
    if (slot >= 0) {
      ItemTable.Kind[slot] = Flyer;
      ItemTable.X[slot] = -16;
      ItemTable.Y[slot] = RandomBelow(288) + 16;
      PendingFlyers -= 1;
    }
  }
}

void UpdateItems() {
  LinkSeen = 0;
  for (int32_t i = 0; i < ItemSlots; ++i) {
    const int8_t kind = ItemTable.Kind[i];
    if (kind == NoItem) continue;

    if (kind == Link) {
      LinkSeen = 1;
      if (GatherActive) {
        if (ItemTable.X[i] > GatherColumn) {
          ItemTable.X[i] -= 1;
        } else if (ItemTable.X[i] < GatherColumn) {
          ItemTable.X[i] += 1;
        }
      }
    }
    if (kind == Flyer) ItemTable.X[i] += 3;

    // Tested against the bird as it stands now: a warp earlier in this pass
    // has already moved it.
    if (!PlayerDead && SpritesTouch(ItemTable.X[i], ItemTable.Y[i], PlayerX, PlayerY)) {
      ApplyItemEffect(i);
      ItemTable.Kind[i] = NoItem;
      continue;
    }

    if (kind == Turner && RushTimer) {
      ItemTable.Y[i] += 8;
      if (ItemTable.Y[i] > ScreenHeight) {
        ItemTable.Kind[i] = NoItem;
        continue;
      }
    }

    // A flyer that was not caught is done once it is wholly past the right
    // edge; otherwise missed flyers would fill the table for the rest of the
    // run.
    if (kind == Flyer && ItemTable.X[i] >= ScreenWidth) {
      ItemTable.Kind[i] = NoItem;
      continue;
    }

    DrawItem(i);
  }
}

void CheckLinkWave() {
  if (LinkSeen) return;
  NoLinkFrames += 1;
  // Eight frames after the last link has gone, the next wave with the next
  // picture is queued.
  if (NoLinkFrames == 8) {
    PendingLinks = 8;
    GatherActive = 0;
    LinkPicture = (LinkPicture + 1) % 16;
  }
}
