/*
 * Boils a session's live globals down to values by which two runs can be compared. WriteStateJson
 * takes the slot counts from CountSlotsInUse and the picture's hash from HashBackBuffer, then
 * prints them with the run variables in one call. The caller opens the file, closes it and reports
 * a failure.
 */
#include "app/state_report.h"

#include "game/bird.h"
#include "game/creatures.h"
#include "game/effects.h"
#include "game/items.h"
#include "game/main_loop.h"
#include "platform/shell.h"
#include "settings/settings.h"

uint64_t HashBackBuffer(const uint16_t* pixels) {
  uint64_t hash = 0xCBF29CE484222325ull;
  for (int32_t i = 0; i < BackBufferPixels; ++i) {
    for (int shift = 0; shift < 16; shift += 8) {
      // The low byte goes in first, taken by a shift and not from memory, so the processor's byte
      // order cannot change the hash: pixel 0x1234 feeds 0x34, then 0x12.
      hash ^= static_cast<uint8_t>(pixels[i] >> shift);
      hash *= 0x100000001B3ull;
    }
  }
  return hash;
}

TableUse CountSlotsInUse() {
  TableUse use = {};
  // Each comparison adds 0 or 1, so kinds 0, 3 and 7 count as two slots.
  for (int i = 0; i < CreatureSlots; ++i) use.creatures += CreatureTable.Kind[i] != 0;
  for (int i = 0; i < ItemSlots; ++i) use.items += ItemTable.Kind[i] != 0;
  for (int i = 0; i < ShotSlots; ++i) use.shots += ShotTable.Active[i] != 0;
  for (int i = 0; i < DebrisSlots; ++i) use.debris += DebrisTable.Life[i] != 0;
  for (int i = 0; i < PopupSlots; ++i) use.popups += PopupTable.Life[i] != 0;
  return use;
}

void WriteStateJson(FILE* out, uint32_t frames) {
  const TableUse use = CountSlotsInUse();
  const uint16_t* pixels = GetBackBuffer();
  // The arguments must keep the order of the keys above them. Without a buffer the hash prints as
  // sixteen zeros.
  std::fprintf(out,
               "{\n"
               "  \"frame\": %u,\n"
               "  \"GameState\": %u,\n"
               "  \"Score\": %d,\n"
               "  \"Power\": %d,\n"
               "  \"highScore\": %d,\n"
               "  \"Level\": %d,\n"
               "  \"WaveTimer\": %d,\n"
               "  \"LinkCount\": %d,\n"
               "  \"MutekiTimer\": %d,\n"
               "  \"HurtCooldown\": %d,\n"
               "  \"PlayerX\": %d,\n"
               "  \"PlayerY\": %d,\n"
               "  \"PlayerDir\": %d,\n"
               "  \"PlayerDead\": %u,\n"
               "  \"slots\": {\"creatures\": %d, \"items\": %d, \"shots\": %d, \"debris\": %d, \"popups\": %d},\n"
               "  \"frameHash\": \"%016llx\"\n"
               "}\n",
               frames, GameState, Score, Power, SaveRecord.highScore, Level, WaveTimer, LinkCount, MutekiTimer,
               HurtCooldown, PlayerX, PlayerY, PlayerDir, PlayerDead, use.creatures, use.items, use.shots, use.debris,
               use.popups, static_cast<unsigned long long>(pixels ? HashBackBuffer(pixels) : 0));
}
