// What the benchmarks share: a fresh virtual device to draw and present on,
// the memory-bandwidth baselines and the counter that relates a result to
// its baseline.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>

#include "platform/gx.h"

// Puts the system layer, the shell and the game back to process start, with
// the virtual host, a cleared BackBuffer and an open display of the kind.
void StartBenchDevice(DisplayKind kind);

// The least time the machine needs to move the bytes an operation moves,
// each in seconds per operation, measured once at start-up.
struct BaselineTimes {
  double frameCopy;     // memcpy of the 153,600-byte frame
  double fieldClear;    // memset of the play field, rows 16..319 (145,920 bytes)
  double cellRows;      // 16 rows of 32 bytes, copied row by row with memcpy
  double textRows;      // 13 glyphs of 13 rows of 26 bytes, copied the same way
  double tableScan;     // one read of the kind and position of every creature and item slot
};
extern BaselineTimes Baselines;

// Measures the baselines; call before the benchmarks run.
void MeasureBaselines();

// The operations the baselines time, also run as benchmarks of their own.
void CopyFrameBytes();
void ClearFieldBytes();
void CopyCellRows();
void CopyTextRows();
int64_t ScanTables();

// Thread processor time in seconds, the clock Google Benchmark's CPU column
// shows.
double ThreadSeconds();

// Started before a benchmark's timing loop; afterwards adds the counter
// x_baseline: the time of one iteration divided by its baseline time (1.0
// means as fast as the memory allows, 2.0 half as fast).
class BaselineRatio {
 public:
  BaselineRatio() : start_(ThreadSeconds()) {}
  void Report(benchmark::State& state, double baselineSecondsPerIteration) const;
  // For benchmarks whose baseline differs between iterations: the sum of the
  // baselines of all iterations.
  void ReportTotal(benchmark::State& state, double totalBaselineSeconds) const;

 private:
  double start_;
};
