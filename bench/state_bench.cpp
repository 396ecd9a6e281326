// The libretro core's save states: a save and a load of a state of a run
// under way, as run-ahead does once every frontend frame, and the CRC-32
// that seals the states, through zlib and through the replays' byte loop.
#include <vector>

#include "app/replay_format.h"
#include "app/save_state.h"
#include "bench_support.h"
#include "game/main_loop.h"
#include "game/new_game.h"
#include "game/screens.h"
#include "gfx/blitter.h"

#include <zlib.h>

namespace {

void StartRun() {
  StartBenchDevice(DisplayColor);
  ShowTitleScreen();
  NewGame();
  for (int i = 0; i < 300; ++i) RunFrame();
}

// A pixel changes before each save, so that every save seals a new picture,
// as in the frontend frames that run a game frame; the load then checks the
// picture just saved, as run-ahead's does.
void BM_SaveStateRoundTrip(benchmark::State& state) {
  StartRun();
  std::vector<uint8_t> bytes(SaveStateSize());
  BaselineRatio ratio;
  for (auto _ : state) {
    BackBuffer[0] ^= 1;
    if (!WriteSaveState(bytes.data(), bytes.size()) || !ReadSaveState(bytes.data(), bytes.size())) {
      state.SkipWithError("the state did not load again");
      return;
    }
    benchmark::DoNotOptimize(bytes.data());
  }
  // A save and a load each move the frame once.
  ratio.Report(state, CopyFrameBytes, 2 * static_cast<int64_t>(state.iterations()));
}

void BM_StateCrc(benchmark::State& state) {
  StartRun();
  std::vector<uint8_t> bytes(SaveStateSize());
  WriteSaveState(bytes.data(), bytes.size());
  const bool zlib = state.range(0) == 1;
  for (auto _ : state) {
    const uint32_t crc = zlib ? static_cast<uint32_t>(crc32(0, bytes.data(), static_cast<uInt>(bytes.size())))
                              : Crc32(0, bytes.data(), bytes.size());
    benchmark::DoNotOptimize(crc);
  }
  state.SetLabel(zlib ? "zlib crc32" : "byte loop");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}

}  // namespace

TAVONI_BENCHMARK(BM_SaveStateRoundTrip)->Unit(benchmark::kMicrosecond);
TAVONI_BENCHMARK(BM_StateCrc)->DenseRange(0, 1)->Unit(benchmark::kMicrosecond);
