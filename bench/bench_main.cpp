// Runs the benchmarks; every result that has a memory-bandwidth baseline
// carries its time as a multiple of it (the counter x_baseline).
#include "bench_support.h"

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
