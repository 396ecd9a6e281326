// What the platform shell costs a frame: the present on every kind of
// display, the host's decoding of the display memory into the picture it
// shows, and how closely the desktop host's clock and sleep keep the frame
// wait of the main loop.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "hosts/sdl/sdl_host.h"
#include "hosts/virtual/virtual_host.h"
#include "platform/shell.h"
#include "system/gx.h"
#include "system/system.h"

namespace {

uint16_t Frame[240 * 320];

void UseDisplay(DisplayKind kind) {
  ResetSystem();
  ResetPlatformState();
  UseVirtualHost();
  for (int i = 0; i < 240 * 320; ++i) Frame[i] = static_cast<uint16_t>(i * 2654435761u >> 9);
  PlatformState.backBuffer = Frame;
  SelectDisplayKind(kind);
  GXOpenDisplay(nullptr, GX_FULLSCREEN);
  const GXDisplayProperties p = GXGetDisplayProperties();
  PlatformState.display = DisplayInfo{p.cBPP, p.cbxPitch, p.cbyPitch};
}

void BM_PresentFrame(benchmark::State& state) {
  const auto kind = static_cast<DisplayKind>(state.range(0));
  UseDisplay(kind);
  for (auto _ : state) {
    PresentFrame();
    benchmark::ClobberMemory();
  }
  state.SetLabel(DisplayKindName(kind));
  GXCloseDisplay();
}
BENCHMARK(BM_PresentFrame)->DenseRange(0, DisplayKindCount - 1);

void BM_DecodeDisplay(benchmark::State& state) {
  const auto kind = static_cast<DisplayKind>(state.range(0));
  UseDisplay(kind);
  PresentFrame();
  std::vector<uint32_t> picture(240 * 320);
  for (auto _ : state) {
    DecodeDisplay(CurrentDisplayMemory(), picture.data());
    benchmark::DoNotOptimize(picture.data());
  }
  state.SetLabel(DisplayKindName(kind));
  GXCloseDisplay();
}
BENCHMARK(BM_DecodeDisplay)->DenseRange(0, DisplayKindCount - 1);

double NowMs() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// The main loop's wait on the desktop host: one sleep until the tick count
// says the frame is due (another where it ends early). Reports how far each
// wait ends from 2 x wait, the sleeps a wait takes, and the processor time
// the waiting takes.
void BM_FrameWait(benchmark::State& state) {
  char error[128];
  SdlHostOptions options = {};
  options.scale = 1;
  StartSdlHost(options, error, sizeof error);
  const int32_t target = static_cast<int32_t>(state.range(0));
  std::vector<double> late;
  const std::clock_t cpuStart = std::clock();
  const double wallStart = NowMs();
  uint64_t sleeps = 0;
  for (auto _ : state) {
    const double start = NowMs();
    StartFrameTimer();
    for (int32_t elapsed = GetFrameTimerElapsed(); elapsed < target; elapsed = GetFrameTimerElapsed()) {
      Sleep(static_cast<DWORD>(target - elapsed));
      ++sleeps;
    }
    late.push_back(NowMs() - start - target);
  }
  const double cpu = static_cast<double>(std::clock() - cpuStart) * 1000.0 / CLOCKS_PER_SEC;
  const double wall = NowMs() - wallStart;
  StopSdlHost();
  std::sort(late.begin(), late.end());
  state.counters["early_ms"] = -late.front();
  state.counters["late_p99_ms"] = late[late.size() * 99 / 100];
  state.counters["late_max_ms"] = late.back();
  state.counters["cpu_percent"] = 100.0 * cpu / wall;
  state.counters["sleeps_per_wait"] = static_cast<double>(sleeps) / static_cast<double>(late.size());
}
BENCHMARK(BM_FrameWait)->Arg(4)->Arg(38)->Arg(120)->Iterations(100)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
