// A whole pass of the main loop with every table full, and the free-spot search on a
// crowded field.
#include <cstring>
#include <random>

#include "bench_support.h"
#include "game/bird.h"
#include "game/creatures.h"
#include "game/effects.h"
#include "game/game_reset.h"
#include "game/items.h"
#include "game/main_loop.h"
#include "game/new_game.h"
#include "game/overlays.h"
#include "game/random.h"
#include "game/screens.h"
#include "gfx/blitter.h"

namespace {

// Everything a play frame changes: every variable of the game modules and
// the generator, so that each iteration computes the same frame from the
// same full tables.
uint8_t SavedState[sizeof CreatureTable + sizeof ItemTable + sizeof ShotTable + sizeof DebrisTable +
                   sizeof PopupTable + sizeof StarField + 1024];

template <typename Copy>
void ForEachFrameVariable(Copy copy) {
  uint8_t* saved = SavedState;
  for (int module = 0; module < GameModuleCount; ++module) {
    const GameVariableList list = GameModuleVariables(module);
    for (int i = 0; i < list.count; ++i) {
      copy(saved, list.variables[i].address, list.variables[i].bytes);
      saved += list.variables[i].bytes;
    }
  }
  copy(saved, &RandomState, sizeof RandomState);
}

void SaveFrameState() {
  ForEachFrameVariable([](uint8_t* saved, void* variable, size_t bytes) { std::memcpy(saved, variable, bytes); });
}

void RestoreFrameState() {
  ForEachFrameVariable([](uint8_t* saved, void* variable, size_t bytes) { std::memcpy(variable, saved, bytes); });
}

// Positions anywhere in the play field, overlapping or not, but clear of
// the bird so that the frame is not one of pick-ups and collisions alone.
void Place(std::mt19937& placement, int32_t& x, int32_t& y) {
  do {
    x = static_cast<int32_t>(placement() % 225);
    y = static_cast<int32_t>(16 + placement() % 289);
  } while (x > PlayerX - 24 && x < PlayerX + 24 && y > PlayerY - 24 && y < PlayerY + 24);
}

void FillEveryTable() {
  std::mt19937 placement(11u);
  for (int i = 0; i < CreatureSlots; ++i) {
    const int8_t kind = static_cast<int8_t>(1 + i % 14);
    CreatureTable.Kind[i] = kind;
    Place(placement, CreatureTable.X[i], CreatureTable.Y[i]);
    CreatureTable.Dir[i] = kind == Appearing ? Wanderer : 1;
    CreatureTable.Count[i] = 0;
    CreatureTable.Frame[i] = 0;
  }
  for (int i = 0; i < ItemSlots; ++i) {
    ItemTable.Kind[i] = static_cast<int8_t>(1 + i % 15);
    Place(placement, ItemTable.X[i], ItemTable.Y[i]);
  }
  for (int i = 0; i < ShotSlots; ++i) {
    ShotTable.Active[i] = 1;
    Place(placement, ShotTable.X[i], ShotTable.Y[i]);
    ShotTable.DX[i] = i % 2 ? 4 : -4;
    ShotTable.DY[i] = i % 3 - 1;
  }
  for (int i = 0; i < DebrisSlots; ++i) {
    DebrisTable.Life[i] = 12;
    Place(placement, DebrisTable.X[i], DebrisTable.Y[i]);
    DebrisTable.DX[i] = i % 5 - 2;
    DebrisTable.DY[i] = -3;
    DebrisTable.SheetX[i] = 16 * (i % 16) + i % 8;
    DebrisTable.SheetY[i] = 32 + i % 8;
  }
  for (int i = 0; i < PopupSlots; ++i) {
    PopupTable.Life[i] = 16;
    Place(placement, PopupTable.X[i], PopupTable.Y[i]);
    PopupTable.Value[i] = 1 + i;
  }
}

void BM_MainLoopFrame_EveryTableFull(benchmark::State& state) {
  StartBenchDevice(DisplayColor);
  ShowTitleScreen();
  NewGame();
  FillEveryTable();
  Power = 9;
  HurtCooldown = 0;
  MutekiTimer = 120;  // the bar is drawn too
  ShowMessage("Great");
  SaveFrameState();
  BaselineRatio ratio;
  for (auto _ : state) {
    RestoreFrameState();
    MainLoopFrame(WithoutFrameWait);
    benchmark::ClobberMemory();
  }
  // A play frame redraws and presents the whole screen: it is set against
  // one copy of it.
  ratio.Report(state, CopyFrameBytes, state.iterations());
}

// LCG steps from one generator state to another.
int64_t DrawsBetween(uint32_t from, uint32_t to) {
  int64_t draws = 0;
  while (from != to) {
    from = from * 214013u + 2531011u;
    ++draws;
  }
  return draws;
}

// range(0) creatures and as many items at random places, overlapping or not.
void BM_FindFreeSpot_Crowded(benchmark::State& state) {
  StartBenchDevice(DisplayColor);
  ShowTitleScreen();
  NewGame();
  std::memset(&CreatureTable, 0, sizeof CreatureTable);
  std::mt19937 placement(5u);
  const int32_t things = static_cast<int32_t>(state.range(0));
  for (int i = 0; i < things; ++i) {
    CreatureTable.Kind[i] = Obstacle;
    CreatureTable.X[i] = static_cast<int32_t>(placement() % 225);
    CreatureTable.Y[i] = static_cast<int32_t>(16 + placement() % 289);
    ItemTable.Kind[i] = FivePoints;
    ItemTable.X[i] = static_cast<int32_t>(placement() % 225);
    ItemTable.Y[i] = static_cast<int32_t>(16 + placement() % 289);
  }
  const uint32_t start = RandomState;
  int64_t found = 0;
  BaselineRatio ratio;
  for (auto _ : state) {
    found += FindFreeSpot() ? 1 : 0;
    benchmark::DoNotOptimize(SpotX);
  }
  ratio.Stop();
  // Each candidate draws two numbers and is checked against both tables.
  const double candidates = static_cast<double>(DrawsBetween(start, RandomState) / 2);
  state.counters["candidates"] = benchmark::Counter(candidates, benchmark::Counter::kAvgIterations);
  state.counters["found"] = benchmark::Counter(static_cast<double>(found), benchmark::Counter::kAvgIterations);
  ratio.Report(state, ScanTables, static_cast<int64_t>(candidates));
}

// A grid of 80 obstacles 31 pixels apart leaves no candidate free: the
// search runs to its bound and gives up.
void BM_FindFreeSpot_NoFreeSpot(benchmark::State& state) {
  StartBenchDevice(DisplayColor);
  ShowTitleScreen();
  NewGame();
  std::memset(&CreatureTable, 0, sizeof CreatureTable);
  int slot = 0;
  for (int32_t y = 31; y < 320; y += 31) {
    for (int32_t x = 15; x < 240; x += 31) {
      CreatureTable.Kind[slot] = Obstacle;
      CreatureTable.X[slot] = x;
      CreatureTable.Y[slot] = y;
      ++slot;
    }
  }
  int64_t found = 0;
  BaselineRatio ratio;
  for (auto _ : state) {
    found += FindFreeSpot() ? 1 : 0;
    benchmark::DoNotOptimize(SpotX);
  }
  state.counters["candidates"] = FreeSpotAttempts;
  state.counters["found"] = benchmark::Counter(static_cast<double>(found), benchmark::Counter::kAvgIterations);
  ratio.Report(state, ScanTables, FreeSpotAttempts * state.iterations());
}

void BM_Baseline_TableScan(benchmark::State& state) {
  BaselineRatio ratio;
  for (auto _ : state) ScanTables();
  ratio.Report(state, ScanTables, state.iterations());
}

}  // namespace

TAVONI_BENCHMARK(BM_MainLoopFrame_EveryTableFull);
TAVONI_BENCHMARK(BM_Baseline_TableScan);
TAVONI_BENCHMARK(BM_FindFreeSpot_Crowded)->Arg(32)->Arg(64)->Arg(96)->Arg(120);
TAVONI_BENCHMARK(BM_FindFreeSpot_NoFreeSpot);
