// Headless sessions over the reference replays: the whole game (start-up,
// every frame with its present and sound mixing, the end) on the virtual
// device, as `tavoni --headless --replay FILE` runs it.
#include <string>

#include "app/session_runner.h"
#include "bench_support.h"
#include "hosts/virtual/virtual_host.h"

namespace {

const char* const Replays[] = {"great-chain", "menu-tour"};

void BM_HeadlessReplay(benchmark::State& state) {
  const std::string name = Replays[state.range(0)];
  LaunchOptions options;
  options.headless = true;
  options.replayPath = std::string(TAVONI_REPLAYS) + "/" + name + ".tvr";
  int64_t frames = 0;
  BaselineRatio ratio;
  for (auto _ : state) {
    if (RunHeadless(options) != 0) {
      state.SkipWithError("the replay did not play to its end");
      return;
    }
    frames += VirtualPresents();
  }
  ratio.Stop();
  state.SetLabel(name);
  state.counters["frames"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kAvgIterations);
  state.counters["frames_per_second"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
  // Each frame is set against one copy of the frame.
  ratio.Report(state, CopyFrameBytes, frames);
}

}  // namespace

TAVONI_BENCHMARK(BM_HeadlessReplay)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);
