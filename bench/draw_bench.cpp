// The drawing primitives: a keyed and an opaque 16 x 16 cell, a 13-character
// line of 13 x 13 glyphs, and the clearing of the play field.
#include <cstring>

#include "bench_support.h"
#include "gfx/blitter.h"

namespace {

// A picture source with the sheet's width, drawn here so that the figures do
// not depend on the game's art: a round sprite in cell (32, 16) (about two
// thirds of its pixels lit, the rest colour key), and 13 glyph-like cells of
// thin strokes in the row at y = 80.
constexpr int32_t FixtureWidth = 256;
constexpr int32_t FixtureHeight = 96;
uint16_t Fixture[2 + FixtureWidth * FixtureHeight];

void DrawFixture() {
  Fixture[0] = FixtureWidth;
  Fixture[1] = FixtureHeight;
  uint16_t* pixels = Fixture + 2;
  for (int32_t v = 0; v < 16; ++v) {
    for (int32_t u = 0; u < 16; ++u) {
      const int32_t dx = 2 * u - 15;
      const int32_t dy = 2 * v - 15;
      if (dx * dx + dy * dy <= 15 * 15) pixels[(16 + v) * FixtureWidth + 32 + u] = static_cast<uint16_t>(0x8000 | (u << 6) | v);
    }
  }
  for (int32_t glyph = 0; glyph < 13; ++glyph) {
    for (int32_t v = 0; v < 13; ++v) {
      for (int32_t u = 0; u < 13; ++u) {
        // Two strokes a glyph, a vertical and a slanted one, two pixels wide.
        const bool lit = (u >= 2 + glyph % 5 && u <= 3 + glyph % 5) || (u + v) / 2 == 6 + glyph % 3;
        if (lit && v >= 1 && v <= 11) pixels[(80 + v) * FixtureWidth + 13 * glyph + u] = 0xFFFF;
      }
    }
  }
}

void StartDrawing() {
  StartBenchDevice(DisplayColor);
  DrawFixture();
  // Something under the keyed pixels, as on a real frame.
  for (int32_t i = 0; i < 240 * 320; ++i) BackBuffer[i] = static_cast<uint16_t>(i * 31);
}

void BM_BlitRect_Keyed16(benchmark::State& state) {
  StartDrawing();
  BaselineRatio ratio;
  for (auto _ : state) {
    BlitRect(BackBuffer, 100, 150, 16, 16, Fixture, 32, 16, 0);
    benchmark::ClobberMemory();
  }
  ratio.Report(state, CopyCellRows, state.iterations());
}

void BM_BlitRect_Opaque16(benchmark::State& state) {
  StartDrawing();
  BaselineRatio ratio;
  for (auto _ : state) {
    BlitRect(BackBuffer, 100, 150, 16, 16, Fixture, 32, 16, 1);
    benchmark::ClobberMemory();
  }
  ratio.Report(state, CopyCellRows, state.iterations());
}

// The score line's length: "SC-    00 PW-3" is 13 characters.
void BM_BlitRect_TextLine13(benchmark::State& state) {
  StartDrawing();
  BaselineRatio ratio;
  for (auto _ : state) {
    for (int32_t glyph = 0; glyph < 13; ++glyph) {
      BlitRect(BackBuffer, 13 * glyph, 2, 13, 13, Fixture, 13 * glyph, 80, 0);
    }
    benchmark::ClobberMemory();
  }
  ratio.Report(state, CopyTextRows, state.iterations());
}

void BM_FillRectBlack_PlayField(benchmark::State& state) {
  StartDrawing();
  BaselineRatio ratio;
  for (auto _ : state) {
    FillRectBlack(BackBuffer, 0, 16, 240, 304);
    benchmark::ClobberMemory();
  }
  ratio.Report(state, ClearFieldBytes, state.iterations());
}

void BM_Baseline_MemsetPlayField(benchmark::State& state) {
  BaselineRatio ratio;
  for (auto _ : state) ClearFieldBytes();
  ratio.Report(state, ClearFieldBytes, state.iterations());
}

void BM_Baseline_CellRows(benchmark::State& state) {
  BaselineRatio ratio;
  for (auto _ : state) CopyCellRows();
  ratio.Report(state, CopyCellRows, state.iterations());
}

void BM_Baseline_TextRows(benchmark::State& state) {
  BaselineRatio ratio;
  for (auto _ : state) CopyTextRows();
  ratio.Report(state, CopyTextRows, state.iterations());
}

}  // namespace

TAVONI_BENCHMARK(BM_Baseline_CellRows);
TAVONI_BENCHMARK(BM_BlitRect_Keyed16);
TAVONI_BENCHMARK(BM_BlitRect_Opaque16);
TAVONI_BENCHMARK(BM_Baseline_TextRows);
TAVONI_BENCHMARK(BM_BlitRect_TextLine13);
TAVONI_BENCHMARK(BM_Baseline_MemsetPlayField);
TAVONI_BENCHMARK(BM_FillRectBlack_PlayField);
