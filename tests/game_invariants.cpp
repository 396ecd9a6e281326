#include "game_invariants.h"

#include "game/bird.h"
#include "game/creatures.h"
#include "game/effects.h"
#include "game/items.h"
#include "game/main_loop.h"
#include "settings/settings.h"

namespace {

bool Within(long value, long low, long high) {
  return value >= low && value <= high;
}

uint8_t StartingFrameDelay = 19;

}  // namespace

void SetStartingFrameDelay(uint8_t wait) {
  StartingFrameDelay = wait;
}

#define REQUIRE(condition, what, offending) \
  do {                                      \
    if (!(condition)) {                     \
      *value = (offending);                 \
      return what;                          \
    }                                       \
  } while (0)

const char* GameStateFault(long* value) {
  const uint8_t state = GameState;
  REQUIRE(state == Title || state == Playing || state == GameOver || state == Menu || state == Quit, "game state",
          state);
  REQUIRE(StylusPhase <= Released, "stylus phase", StylusPhase);
  REQUIRE(MenuReturnState == Title || MenuReturnState == Playing || MenuReturnState == GameOver, "menu return",
          MenuReturnState);

  // Every slot in use holds a thing that can be, where it can be.
  for (int i = 0; i < CreatureSlots; ++i) {
    const int32_t kind = CreatureTable.Kind[i];
    REQUIRE(Within(kind, NoCreature, Wanderer), "creature kind", kind);
    if (kind == NoCreature) continue;
    REQUIRE(Within(CreatureTable.X[i], 0, 224), "creature x", CreatureTable.X[i]);
    REQUIRE(Within(CreatureTable.Y[i], 16, 304), "creature y", CreatureTable.Y[i]);
    REQUIRE(Within(CreatureTable.Frame[i], 0, 31), "creature frame", CreatureTable.Frame[i]);
    if (kind == Appearing) {
      const int32_t pending = CreatureTable.Dir[i];
      REQUIRE(Within(pending, Obstacle, Wanderer) && pending != Appearing, "pending kind", pending);
    }
  }
  for (int i = 0; i < ItemSlots; ++i) REQUIRE(Within(ItemTable.Kind[i], NoItem, Rush), "item kind", ItemTable.Kind[i]);
  for (int i = 0; i < ShotSlots; ++i) REQUIRE(Within(ShotTable.Active[i], 0, 1), "shot flag", ShotTable.Active[i]);
  for (int i = 0; i < DebrisSlots; ++i) REQUIRE(DebrisTable.Life[i] >= 0, "debris life", DebrisTable.Life[i]);
  for (int i = 0; i < PopupSlots; ++i) REQUIRE(PopupTable.Life[i] >= 0, "popup life", PopupTable.Life[i]);

  REQUIRE(Power >= 0, "power", Power);
  REQUIRE(Score >= 0, "score", Score);
  REQUIRE(Within(LinkCount, 0, 20), "chain", LinkCount);
  REQUIRE(Within(LinkPicture, 0, 15), "link picture", LinkPicture);
  // The bar holds the timer at 240 and counts it down in the same frame.
  REQUIRE(Within(MutekiTimer, 0, 239), "invincibility timer", MutekiTimer);
  REQUIRE(HurtCooldown >= 0, "hurt cooldown", HurtCooldown);
  REQUIRE(Within(PlayerDir, DirUp, DirLeft), "bird heading", PlayerDir);
  if (!PlayerDead) {
    // After the wrap the bird lies within one sprite of the screen.
    REQUIRE(Within(PlayerX, -16, 240), "bird x", PlayerX);
    REQUIRE(Within(PlayerY, 0, 320), "bird y", PlayerY);
  }
  // The menu keeps a delay within 1..30 once it starts there; a settings
  // file may hold any other, which the menu then moves by one.
  if (Within(StartingFrameDelay, 1, 30)) REQUIRE(Within(SaveRecord.wait, 1, 30), "frame delay", SaveRecord.wait);
  return nullptr;
}
