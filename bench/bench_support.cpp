/*
 * Runs plain memory work against which drawing and game code is timed. The copies and the clear
 * share one target laid out as a 240 x 320 frame of 16-bit pixels, and end in a clobber that keeps
 * their writes from being optimised away. The table scan reads the game's live tables instead.
 */
#include "bench_support.h"

#include <time.h>

#include <algorithm>
#include <cstring>

#include "app/virtual_process.h"
#include "game/creatures.h"
#include "game/game_reset.h"
#include "game/items.h"
#include "gfx/blitter.h"
#include "hosts/virtual/virtual_host.h"
#include "platform/shell.h"
#include "system/system.h"

double ThreadSeconds() {
  timespec now;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

namespace {

uint16_t BenchBackBuffer[BackBufferPixels];

// Source and destination of the baselines, apart from everything the
// benchmarks themselves touch.
uint8_t CopySource[240 * 320 * 2];
uint8_t CopyTarget[240 * 320 * 2];
uint8_t SheetLike[256 * 192 * 2];

}  // namespace

void StartBenchDevice(DisplayKind kind) {
  StartVirtualProcess(kind);
  UseBufferAndDisplay(BenchBackBuffer);
}

void CopyFrameBytes() {
  std::memcpy(CopyTarget, CopySource, sizeof CopyTarget);
  benchmark::ClobberMemory();
}

void ClearFieldBytes() {
  // At 480 bytes a row this starts at byte 7,680 and ends exactly at the buffer's 153,600.
  std::memset(CopyTarget + 480 * 16, 0, 480 * 304);
  benchmark::ClobberMemory();
}

void CopyCellRows() {
  // Sheet cell (32, 16) to (100, 150), as a 16 x 16 BlitRect does.
  for (int row = 0; row < 16; ++row) {
    // Row 0 goes from sheet byte 8,256 to target byte 72,200.
    std::memcpy(CopyTarget + 480 * (150 + row) + 2 * 100, SheetLike + 512 * (16 + row) + 2 * 32, 32);
  }
  benchmark::ClobberMemory();
}

void CopyTextRows() {
  for (int glyph = 0; glyph < 13; ++glyph) {
    for (int row = 0; row < 13; ++row) {
      std::memcpy(CopyTarget + 480 * (2 + row) + 26 * glyph, SheetLike + 512 * (80 + row) + 26 * glyph, 26);
    }
  }
  benchmark::ClobberMemory();
}

int64_t ScanTables() {
  int64_t sum = 0;
  for (int i = 0; i < CreatureSlots; ++i) sum += CreatureTable.Kind[i] + CreatureTable.X[i] + CreatureTable.Y[i];
  for (int i = 0; i < ItemSlots; ++i) sum += ItemTable.Kind[i] + ItemTable.X[i] + ItemTable.Y[i];
  // Keeps the reads alive for callers that drop the returned sum.
  benchmark::DoNotOptimize(sum);
  return sum;
}

double Fastest(const std::vector<double>& values) {
  // For an empty vector min_element returns end(), which must not be dereferenced.
  return values.empty() ? 0.0 : *std::min_element(values.begin(), values.end());
}
