/*
 * Turns the kind of a picked-up item into its effect: ApplyItemEffect switches on the slot's kind
 * and acts directly or calls a helper. Several effects only raise shared state, such as
 * MutekiTimer, RushTimer or PendingFlyers, which other steps of the play frame use up. The slot
 * stays occupied meanwhile, so helpers can read its position and new items must go into other
 * slots.
 */
#include "game/item_effects.h"

#include "game/bird.h"
#include "game/chain.h"
#include "game/creatures.h"
#include "game/effects.h"
#include "game/items.h"
#include "game/overlays.h"
#include "game/random.h"
#include "game/slots.h"
#include "sound/sound.h"

namespace {

// PendingFlyers is 8 bits wide: repeated calls before the stream has run out
// stop adding at this many instead of wrapping negative.
constexpr int32_t MostPendingFlyers = 127;

// The frames an item's effect lasts, or adds to its timer.
constexpr int32_t LinkMutekiFrames = 17;
constexpr int32_t WarpMutekiFrames = 12;
constexpr int32_t MutekiItemFrames = 85;
constexpr int32_t FlyerMutekiFrames = 8;
constexpr int8_t QuakeFrames = 40;
constexpr int32_t RushFrames = 100;
constexpr int32_t FlyersPerCall = 30;

// Score counts tens, so 5 points here read as 50 on the score line.
void AddScoreWithPopup(int32_t slot, int32_t points) {
  Score += points;
  SpawnPopup(ItemTable.X[slot], ItemTable.Y[slot], points);
}

// With no free slot or no free spot, no turner is added.
void PlaceTurner() {
  const int32_t slot = FirstFreeSlot(ItemTable.Kind);
  if (slot >= 0) PlaceItemInSlot(slot, Turner);
}

// Steps the direction 0, 1, 2, 3 and back to 0. One turner goes and up to two arrive, so their
// number can grow with each pick-up.
void PickUpTurner(int32_t slot) {
  PlayerDir = (PlayerDir + 1) % 4;
  AddScoreWithPopup(slot, RushTimer ? 9 : 1);
  PlaceTurner();
  PlaceTurner();
  PlayEffect(SoundBonePluck);
}

// Pays the chain's length after this link: three links from an empty chain give 1 + 2 + 3 = 6. At
// LongestChain the count stays put but still pays in full.
void PickUpLink(int32_t slot) {
  MutekiTimer += LinkMutekiFrames;
  if (LinkCount != LongestChain) {
    LinkCount += 1;
    AnnounceLink();
  }
  AddScoreWithPopup(slot, LinkCount);
  PlayEffect(SoundLinkChirp);
}

// Clears every obstacle from the field, a point and a burst for each.
void PickUpSweeper() {
  for (int32_t i = 0; i < CreatureSlots; ++i) {
    if (CreatureTable.Kind[i] != Obstacle) continue;
    CreatureTable.Kind[i] = NoCreature;
    SpawnDebris(CreatureTable.X[i], CreatureTable.Y[i], 0, 32);
    Score += 1;
    SpawnPopup(CreatureTable.X[i], CreatureTable.Y[i], 1);
  }
  PlayEffect(SoundSweeperSwish);
}

// The popup appears where the item was, not where the bird lands (x 0..223, y 16..303).
void PickUpWarp(int32_t slot) {
  MutekiTimer += WarpMutekiFrames;
  PlayerX = RandomBelow(224);
  PlayerY = RandomBelow(288) + 16;
  AddScoreWithPopup(slot, 7);
  PlayEffect(SoundWarpRing);
}

void PickUpHazard(int32_t slot) {
  if (MutekiTimer) {
    // Added once; the five popups of 3 scattered up to 25 pixels around only display the same 15.
    Score += 15;
    for (int n = 0; n < 5; ++n) {
      const int32_t dy = RandomBelow(51) - 25;
      const int32_t dx = RandomBelow(51) - 25;
      SpawnPopup(ItemTable.X[slot] + dx, ItemTable.Y[slot] + dy, 3);
    }
    PlayEffect(SoundSkullCrunch);
    return;
  }
  // While the bird recovers from a hurt the hazard is used up harmlessly.
  if (HurtCooldown) return;
  Power -= 2;
  // CheckDeath tests for exactly 0, so a Power of 1 must not end at -1.
  if (Power < 0) Power = 0;
  HurtCooldown = HurtFrames;
  PlayEffect(SoundHurtZap);
}

void PickUpFlyerCall() {
  // Summed in 32 bits before the cap: 100 + 30 gives 130, stored as 127.
  const int32_t pending = PendingFlyers + FlyersPerCall;
  PendingFlyers = static_cast<int8_t>(pending > MostPendingFlyers ? MostPendingFlyers : pending);
  PlayEffect(SoundFlyerCallWhoosh);
}

}  // namespace

void ApplyItemEffect(int32_t slot) {
  switch (ItemTable.Kind[slot]) {
    case Turner:
      PickUpTurner(slot);
      break;
    case Link:
      PickUpLink(slot);
      break;
    case FivePoints:
      AddScoreWithPopup(slot, 5);
      PlayEffect(SoundPointsDing);
      break;
    case Gather:
      GatherActive = 1;
      ShowMessage("Gather");
      PlayEffect(SoundGatherWhoosh);
      break;
    case TwoPoints:
      AddScoreWithPopup(slot, 2);
      PlayEffect(SoundPointsDing);
      break;
    case Sweeper:
      PickUpSweeper();
      break;
    case Warp:
      PickUpWarp(slot);
      break;
    case Quake:
      // Set, not added: a second quake restarts the 40 frames.
      ShakeTimer = QuakeFrames;
      AddScoreWithPopup(slot, 1);
      PlayEffect(SoundQuakeBwop);
      break;
    case Muteki:
      MutekiTimer += MutekiItemFrames;
      ShowMessage("Muteki");
      PlayEffect(SoundMutekiSparkle);
      break;
    case Hazard:
      PickUpHazard(slot);
      break;
    case FlyerCall:
      PickUpFlyerCall();
      break;
    case Flyer:
      MutekiTimer += FlyerMutekiFrames;
      AddScoreWithPopup(slot, 3);
      PlayEffect(SoundClick);
      break;
    case PowerUp:
      Power += 1;
      ShowMessage("++PW");
      PlayEffect(SoundPowerSwoop);
      break;
    case SpeedUp:
      SpeedBonus += 1;
      ShowMessage("Speed up");
      PlayEffect(SoundSpeedZip);
      break;
    case Rush:
      RushTimer += RushFrames;
      AddScoreWithPopup(slot, 10);
      PlayEffect(SoundRushTrill);
      break;
    default:
      break;
  }
}
