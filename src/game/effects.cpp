#include "game/effects.h"

#include "game/bird.h"
#include "game/game_variables.h"
#include "system/clamp.h"
#include "game/items.h"
#include "game/random.h"
#include "game/slots.h"
#include "game/score_line.h"
#include "gfx/blitter.h"
#include "gfx/sprite_sheet.h"
#include "gfx/text.h"
#include "sound/sound.h"

ShotTableArrays ShotTable = {};
DebrisTableArrays DebrisTable = {};
PopupTableArrays PopupTable = {};

namespace {

// The three tables, which NewGame empties slot by slot.
const GameVariable EffectVariableList[] = {
    GAME_VARIABLE(ShotTable, KeptByNewGame),
    GAME_VARIABLE(DebrisTable, KeptByNewGame),
    GAME_VARIABLE(PopupTable, KeptByNewGame),
};

}  // namespace

GameVariableList EffectVariables() { return ListOf(EffectVariableList); }

void ResetEffectState() { ResetVariables(EffectVariables()); }

namespace {

constexpr int32_t ShotSheetX = 240;
constexpr int32_t ShotSheetY = 0;
constexpr int32_t PopupSheetY = 72;

// How long a popup lives; the chain needs a new one at least this often.
constexpr int8_t PopupLife = 17;

int32_t Magnitude(int32_t value) {
  return value < 0 ? -value : value;
}

}  // namespace

void SpawnShot(int32_t x, int32_t y) {
  const int32_t slot = FirstFreeSlot(ShotTable.Active);
  if (slot < 0) return;

  ShotTable.Active[slot] = 1;
  int32_t ax = Magnitude(x - PlayerX);
  int32_t ay = Magnitude(y - PlayerY);
  // Keeps both divisions below defined; a shot fired from the bird's own
  // position thus flies right.
  if (ax == 0) {
    ax = 1;
  } else if (ay == 0) {
    ay = 1;
  }
  // 4 pixels a frame along the longer axis, the truncated share along the
  // shorter one.
  int32_t dx;
  int32_t dy;
  if (ax > ay) {
    dx = 4;
    dy = (ay * 4) / ax;
  } else {
    dx = (ax * 4) / ay;
    dy = 4;
  }
  if (PlayerX < x) dx = -dx;
  if (PlayerY < y) dy = -dy;
  ShotTable.DX[slot] = dx;
  ShotTable.DY[slot] = dy;
  ShotTable.X[slot] = x;
  ShotTable.Y[slot] = y;
}

void SpawnDebris(int32_t x, int32_t y, int32_t sheetX, int32_t sheetY) {
  for (int fragment = 0; fragment < 8; ++fragment) {
    const int32_t slot = FirstFreeSlot(DebrisTable.Life);
    if (slot < 0) continue;
    // The draws in this order: life, x speed, y speed, sheet x, sheet y.
    DebrisTable.Life[slot] = static_cast<int8_t>(RandomBelow(4) + 12);
    DebrisTable.X[slot] = x + 2;
    DebrisTable.Y[slot] = y + 2;
    DebrisTable.DX[slot] = RandomBelow(9) - 4;
    DebrisTable.DY[slot] = RandomBelow(5) - 9;
    DebrisTable.SheetX[slot] = sheetX + RandomBelow(8);
    DebrisTable.SheetY[slot] = sheetY + RandomBelow(8);
  }
}

void SpawnPopup(int32_t x, int32_t y, int32_t value) {
  const int32_t slot = FirstFreeSlot(PopupTable.Life);
  if (slot < 0) return;
  PopupTable.Life[slot] = PopupLife;
  // Wholly inside the play field, below the score line.
  PopupTable.X[slot] = Clamp(x + 4, 0, 232);
  PopupTable.Y[slot] = Clamp(y + 4, 16, 312);
  PopupTable.Value[slot] = value;
}

void UpdateShots() {
  for (int i = 0; i < ShotSlots; ++i) {
    if (!ShotTable.Active[i]) continue;
    const int32_t nx = ShotTable.X[i] + ShotTable.DX[i];
    const int32_t ny = ShotTable.Y[i] + ShotTable.DY[i];
    // A shot leaving the field is gone, but may still hit in this frame.
    if (nx < 0 || ny < 0 || nx > 236 || ny > 316) ShotTable.Active[i] = 0;

    const int32_t cx = nx + 2;
    const int32_t cy = ny + 2;
    const bool centreOnBird = PlayerX < cx && cx < PlayerX + 15 && PlayerY < cy && cy < PlayerY + 15;
    if (centreOnBird && !PlayerDead && HurtCooldown == 0) {
      ShotTable.Active[i] = 0;
      if (MutekiTimer) {
        SpawnPopup(nx, ny, 1);
        Score += 1;
        DrawScoreLine();
      } else {
        if (Power > 0) Power -= 1;
        HurtCooldown = HurtFrames;
        PlayEffect(SoundHurtZap);
      }
    }

    if (ShotTable.Active[i]) {
      BlitRect(BackBuffer, nx, ny, 4, 4, SpriteSheet, ShotSheetX, ShotSheetY, 1);
      ShotTable.X[i] = nx;
      ShotTable.Y[i] = ny;
    }
  }
}

void UpdateDebris() {
  for (int i = 0; i < DebrisSlots; ++i) {
    if (!DebrisTable.Life[i]) continue;
    const int32_t nx = DebrisTable.X[i] + DebrisTable.DX[i];
    const int32_t ny = DebrisTable.Y[i] + DebrisTable.DY[i];
    // Falls back under a pull of one pixel per frame per frame; after a
    // frame at 7 it springs up again.
    DebrisTable.DY[i] = DebrisTable.DY[i] == 7 ? -4 : DebrisTable.DY[i] + 1;
    if (nx < 0 || nx > 236 || ny < 16 || ny > 316) {
      DebrisTable.Life[i] = 0;
      continue;
    }
    const int32_t side = DebrisTable.Life[i] / 2;
    BlitRect(BackBuffer, nx, ny, side, side, SpriteSheet, DebrisTable.SheetX[i], DebrisTable.SheetY[i], 0);
    DebrisTable.X[i] = nx;
    DebrisTable.Y[i] = ny;
    DebrisTable.Life[i] -= 1;
  }
}

void UpdatePopups() {
  bool anyAlive = false;
  for (int i = 0; i < PopupSlots; ++i) {
    if (!PopupTable.Life[i]) continue;
    PopupTable.Life[i] -= 1;
    anyAlive = true;
    if (PopupTable.Life[i]) {
      BlitRect(BackBuffer, PopupTable.X[i], PopupTable.Y[i], 8, 8, SpriteSheet, (PopupTable.Value[i] - 1) * 8,
               PopupSheetY, 0);
    }
  }
  // The chain lasts only as long as popups follow one another.
  if (!anyAlive) LinkCount = 0;
}
