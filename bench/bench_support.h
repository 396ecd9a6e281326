// What the benchmarks share: a fresh virtual device to draw and present on,
// the memory-bandwidth baselines and the counter that relates a result to
// its baseline.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "system/gx.h"

// Puts the system layer, the shell and the game back to process start, with
// the virtual host, a cleared BackBuffer and an open display of the kind.
void StartBenchDevice(DisplayKind kind);

// The memory-bandwidth baselines: the least work that moves the bytes an
// operation moves, with plain memcpy, memset or a plain read. Each is also
// run as a benchmark of its own, to show its time.
void CopyFrameBytes();   // memcpy of the 153,600-byte frame
void ClearFieldBytes();  // memset of the play field, rows 16..319 (145,920 bytes)
void CopyCellRows();     // 16 rows of 32 bytes, copied row by row with memcpy
void CopyTextRows();     // 13 glyphs of 13 rows of 26 bytes, copied the same way
int64_t ScanTables();    // one read of the kind and position of every creature and item slot


// Thread processor time in seconds, the clock Google Benchmark's CPU column
// shows.
double ThreadSeconds();

// Started before a benchmark's timing loop. Afterwards Report runs the
// benchmark's baseline operation as many times as it stands for (once an
// iteration, or once a candidate), right away so that the machine is in the
// same state, and adds the counter x_baseline: the loop's time divided by
// the baseline's (1.0: as fast as the memory allows; 2.0: half as fast).
class BaselineRatio {
 public:
  BaselineRatio() : start_(ThreadSeconds()), end_(0) {}

  // Ends the loop's time early, for work after the loop that is no part of it.
  void Stop() { end_ = ThreadSeconds(); }

  template <typename Operation>
  void Report(benchmark::State& state, Operation baseline, int64_t times) {
    if (end_ == 0) Stop();
    const double loop = end_ - start_;
    const double baselineStart = ThreadSeconds();
    for (int64_t i = 0; i < times; ++i) baseline();
    const double baselineTime = ThreadSeconds() - baselineStart;
    state.counters["x_baseline"] = baselineTime > 0 ? loop / baselineTime : 0.0;
  }

 private:
  double start_;
  double end_;
};

// The fastest of the repetitions (--benchmark_repetitions): on a shared
// machine the least disturbed run. Registered as the statistic "min".
double Fastest(const std::vector<double>& values);
#define TAVONI_BENCHMARK(function) BENCHMARK(function)->ComputeStatistics("min", Fastest)
