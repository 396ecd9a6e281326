#include "game/creatures.h"

#include "game/bird.h"
#include "game/chain.h"
#include "game/contact.h"
#include "system/clamp.h"
#include "game/effects.h"
#include "game/game_variables.h"
#include "game/items.h"
#include "game/random.h"
#include "game/slots.h"
#include "game/score_line.h"
#include "gfx/blitter.h"
#include "gfx/sprite_sheet.h"
#include "gfx/text.h"
#include "sound/sound.h"

CreatureTableArrays CreatureTable = {};
int32_t SpotX = 0;
int32_t SpotY = 0;
int32_t Level = 0;
int32_t WaveTimer = 0;

namespace {

// A run starts at level 6 with the wave timer at 0; the table is emptied by
// NewGame slot by slot, and the free spot is left from the last search.
const GameVariable CreatureVariableList[] = {
    GAME_VARIABLE(CreatureTable, KeptByNewGame),
    GAME_VARIABLE(SpotX, KeptByNewGame),
    GAME_VARIABLE(SpotY, KeptByNewGame),
    GAME_VARIABLE(Level, 6),
    GAME_VARIABLE(WaveTimer, 0),
};

}  // namespace

GameVariableList CreatureVariables() { return ListOf(CreatureVariableList); }

void ResetCreatureState() { ResetVariables(CreatureVariables()); }

namespace {

// Creatures stay inside the play field, below the score line.
constexpr int32_t MinX = 0;
constexpr int32_t MaxX = 224;
constexpr int32_t MinY = 16;
constexpr int32_t MaxY = 304;

// The sway about a track; a full cycle sums to 0.
const int32_t WaveTable[16] = {1, 2, 3, 4, 4, 3, 2, 1, -1, -2, -3, -4, -4, -3, -2, -1};

// Frame offset of the three-frame creatures, by Count.
const int32_t CreatureAnimTable[4] = {0, 1, 2, 0};

// One chance in ShotChance[kind] per frame of firing at the bird; 0 never.
const int32_t ShotChance[15] = {0, 0, 0, 0, 0, 0, 0, 140, 125, 115, 115, 105, 105, 0, 95};

bool SpotTaken(int32_t x, int32_t y) {
  if (SpritesTouch(x, y, PlayerX, PlayerY)) return true;
  for (int i = 0; i < ItemSlots; ++i) {
    if (ItemTable.Kind[i] && SpritesTouch(x, y, ItemTable.X[i], ItemTable.Y[i])) return true;
  }
  for (int i = 0; i < CreatureSlots; ++i) {
    if (CreatureTable.Kind[i] && SpritesTouch(x, y, CreatureTable.X[i], CreatureTable.Y[i])) return true;
  }
  return false;
}

// Moves a coordinate by step within min..max; at an edge it stops there and
// its sign turns to point back into the field.
void Bounce(int32_t& position, int32_t step, int32_t min, int32_t max, int32_t& sign) {
  position += step;
  if (position > max) {
    position = max;
    sign = -1;
  } else if (position < min) {
    position = min;
    sign = 1;
  }
}

void BounceX(int i, int32_t step) {
  Bounce(CreatureTable.X[i], step, MinX, MaxX, CreatureTable.Dir[i]);
}

void BounceY(int i, int32_t step) {
  Bounce(CreatureTable.Y[i], step, MinY, MaxY, CreatureTable.Dir[i]);
}

void ClampPosition(int i) {
  CreatureTable.X[i] = Clamp(CreatureTable.X[i], MinX, MaxX);
  CreatureTable.Y[i] = Clamp(CreatureTable.Y[i], MinY, MaxY);
}

// Two frames taking turns, starting with a.
void AlternateFrames(int i, int32_t a, int32_t b) {
  CreatureTable.Frame[i] = CreatureTable.Frame[i] == a ? b : a;
}

void MoveCreature(int i) {
  int32_t& dir = CreatureTable.Dir[i];
  int32_t& count = CreatureTable.Count[i];
  switch (CreatureTable.Kind[i]) {
    case Obstacle:
      CreatureTable.Frame[i] = 0;
      break;
    case Appearing:
      // A growing sparkle over nine frames: 1, 2, 2, 3, 3, 4, 4, 5, 5. Dir
      // holds the kind it becomes; it moves as that kind from the next frame.
      count += 1;
      CreatureTable.Frame[i] = count / 2 + 1;
      if (count == 9) {
        CreatureTable.Kind[i] = static_cast<int8_t>(dir);
        count = 0;
        dir = 1;
      }
      break;
    case SideWalker:
      AlternateFrames(i, 6, 7);
      BounceX(i, 2 * dir);
      break;
    case UpDownWalker:
      AlternateFrames(i, 8, 9);
      BounceY(i, 2 * dir);
      break;
    case WaveRider:
      AlternateFrames(i, 10, 11);
      count = (count + 1) % 16;
      BounceX(i, 2 * dir);
      CreatureTable.Y[i] = Clamp(CreatureTable.Y[i] + WaveTable[count], MinY, MaxY);
      break;
    case SideRunner:
      AlternateFrames(i, 13, 12);
      BounceX(i, 3 * dir);
      break;
    case Bouncer: {
      // Count is the vertical sign here, Dir the horizontal one.
      AlternateFrames(i, 15, 14);
      if (count == 0) count = 1;
      Bounce(CreatureTable.Y[i], 3 * count, MinY, MaxY, count);
      Bounce(CreatureTable.X[i], 3 * dir, MinX, MaxX, dir);
      break;
    }
    case UpDownShooter:
      AlternateFrames(i, 17, 16);
      BounceY(i, 3 * dir);
      break;
    case Creeper:
      count = (count + 1) % 4;
      CreatureTable.Frame[i] = 18 + CreatureAnimTable[count];
      BounceX(i, dir);
      break;
    case Jitterer:
      count = (count + 1) % 4;
      CreatureTable.Frame[i] = 21 + CreatureAnimTable[count];
      CreatureTable.X[i] += RandomBelow(5) - 2;
      CreatureTable.Y[i] += RandomBelow(5) - 2;
      ClampPosition(i);
      break;
    case Swayer:
      AlternateFrames(i, 24, 25);
      count = (count + 1) % 16;
      BounceY(i, 3 * dir);
      CreatureTable.X[i] = Clamp(CreatureTable.X[i] + WaveTable[count], MinX, MaxX);
      break;
    case Dasher:
      AlternateFrames(i, 26, 27);
      BounceX(i, 5 * dir);
      break;
    case Diver:
      AlternateFrames(i, 28, 29);
      BounceY(i, 6 * dir);
      break;
    case Wanderer:
      AlternateFrames(i, 30, 31);
      CreatureTable.X[i] += RandomBelow(7) - 3;
      CreatureTable.Y[i] += RandomBelow(7) - 3;
      ClampPosition(i);
      break;
    default:
      break;
  }
}

// The invincible bird rams the creature: debris, a link, points growing
// with the chain, and the slot is freed.
void DestroyCreature(int i) {
  const int32_t kind = CreatureTable.Kind[i];
  const int32_t x = CreatureTable.X[i];
  const int32_t y = CreatureTable.Y[i];
  const int32_t frame = CreatureTable.Frame[i];
  if (kind == Obstacle) PendingLinks += 1;
  SpawnDebris(x, y, CreatureSheetX(frame), CreatureSheetY(frame));
  if (LinkCount != LongestChain) {
    LinkCount += 1;
    AnnounceLink();
  }
  const int32_t points = kind / 2 + LinkCount + 2;
  Score += points;
  SpawnPopup(x, y, points);
  DrawScoreLine();
  CreatureTable.Kind[i] = NoCreature;
  PlayEffect(SoundRamKnock);
}

void TouchBird(int i) {
  if (MutekiTimer) {
    DestroyCreature(i);
    return;
  }
  if (CreatureTable.Kind[i] == Appearing) {
    // Still sparkling in: harmless, and worth a point.
    Score += 1;
    SpawnPopup(CreatureTable.X[i], CreatureTable.Y[i], 1);
  } else if (Power > 0) {
    Power -= 1;
    PlayEffect(SoundHurtZap);
    if (SpeedBonus > 0) SpeedBonus -= 1;
  }
  HurtCooldown = HurtFrames;
}

}  // namespace

bool FindFreeSpot() {
  // The search is bounded: on a crowded field there may be no free place at
  // all, and the caller then places nothing.
  for (int attempt = 0; attempt < FreeSpotAttempts; ++attempt) {
    int32_t x = RandomBelow(224);
    const int32_t y = RandomBelow(288) + 16;
    // Keeps new things away from the menu icon in the lower right corner.
    if (x > 208 && y > 288) x -= 20;
    if (!SpotTaken(x, y)) {
      SpotX = x;
      SpotY = y;
      return true;
    }
  }
  return false;
}

void SpawnCreature(int32_t kind, int32_t pending) {
  const int32_t slot = FirstFreeSlot(CreatureTable.Kind);
  if (slot < 0) return;

  if (pending > Wanderer) {
    pending = RandomBelow(14) + 1;
    if (pending == Appearing) pending = Obstacle;
  }
  // The slot is taken before the search, so the search also keeps clear of
  // the position it last held.
  CreatureTable.Kind[slot] = static_cast<int8_t>(kind);
  if (!FindFreeSpot()) {
    CreatureTable.Kind[slot] = NoCreature;
    return;
  }
  CreatureTable.X[slot] = SpotX;
  CreatureTable.Y[slot] = SpotY;
  CreatureTable.Dir[slot] = pending;
  CreatureTable.Count[slot] = 0;
  CreatureTable.Frame[slot] = 0;
}

void RunCreatureSchedule() {
  // Every 170 frames a creature of kind Level / 2 arrives, at odd levels a
  // second one 50 frames earlier, and the level grows.
  if (WaveTimer == 120 && (Level & 1)) SpawnCreature(Appearing, Level / 2);
  WaveTimer += 1;
  if (WaveTimer == 170) {
    WaveTimer = 0;
    SpawnCreature(Appearing, Level / 2);
    Level += 1;
  }
  // Random arrivals: a kind up to Level / 2, and an obstacle that sparkles in.
  if (RandomBelow(80) == 0) {
    int32_t k = RandomBelow(Level / 2) + 1;
    if (k == Appearing) k = Obstacle;
    SpawnCreature(Appearing, k);
  }
  if (RandomBelow(80) == 0) SpawnCreature(Appearing, Obstacle);
}

void UpdateCreatures() {
  for (int i = 0; i < CreatureSlots; ++i) {
    const int32_t kind = CreatureTable.Kind[i];
    if (kind == NoCreature) continue;

    MoveCreature(i);
    // The chance is drawn every frame, whether or not the bird is alive.
    const int32_t chance = kind > 0 && kind <= Wanderer ? ShotChance[kind] : 0;
    if (chance && RandomBelow(chance) == 0) SpawnShot(CreatureTable.X[i], CreatureTable.Y[i]);

    if (SpritesTouch(CreatureTable.X[i], CreatureTable.Y[i], PlayerX, PlayerY) && HurtCooldown == 0 && !PlayerDead) {
      TouchBird(i);
    }

    // Drawn once more even in the frame it was destroyed.
    const int32_t frame = CreatureTable.Frame[i];
    BlitRect(BackBuffer, CreatureTable.X[i], CreatureTable.Y[i], 16, 16, SpriteSheet, CreatureSheetX(frame),
             CreatureSheetY(frame), 0);
  }
}
