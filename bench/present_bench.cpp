// PresentFrame on every kind of display the game draws on, against a block
// copy of the 153,600-byte frame.
#include "bench_support.h"
#include "gfx/blitter.h"
#include "platform/shell.h"

namespace {

void BM_Baseline_MemcpyFrame(benchmark::State& state) {
  BaselineRatio ratio;
  for (auto _ : state) CopyFrameBytes();
  ratio.Report(state, CopyFrameBytes, state.iterations());
}

void BM_PresentFrame(benchmark::State& state) {
  const DisplayKind kind = static_cast<DisplayKind>(state.range(0));
  StartBenchDevice(kind);
  // A frame with every bit pattern in it.
  for (int32_t i = 0; i < 240 * 320; ++i) BackBuffer[i] = static_cast<uint16_t>(i * 40503u >> 3);
  BaselineRatio ratio;
  for (auto _ : state) {
    PresentFrame();
    benchmark::ClobberMemory();
  }
  state.SetLabel(DisplayKindName(kind));
  ratio.Report(state, CopyFrameBytes, state.iterations());
  GXCloseDisplay();
}

}  // namespace

TAVONI_BENCHMARK(BM_Baseline_MemcpyFrame);
// The five kinds the game presents on; the 8-bit kind shows nothing.
TAVONI_BENCHMARK(BM_PresentFrame)->DenseRange(DisplayColor, DisplayGray2);
