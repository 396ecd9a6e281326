// Measures the memory-bandwidth baselines, then runs the benchmarks; every
// result carries its time as a multiple of its baseline (x_baseline).
#include <cstdio>

#include "bench_support.h"

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  MeasureBaselines();
  std::fprintf(stderr,
               "baselines (ns): frame memcpy %.1f, field memset %.1f, 16x16 rows %.1f, text rows %.1f, table scan %.1f\n",
               1e9 * Baselines.frameCopy, 1e9 * Baselines.fieldClear, 1e9 * Baselines.cellRows,
               1e9 * Baselines.textRows, 1e9 * Baselines.tableScan);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
