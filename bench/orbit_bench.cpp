// The start-up integration: initial conditions to full orbit tables.
#include <benchmark/benchmark.h>

#include "orbit/orbit.h"

namespace {

void BM_SimulateOrbit(benchmark::State& state) {
  for (auto _ : state) {
    InitOrbitParameters();
    SimulateOrbit();
    benchmark::DoNotOptimize(trajectory);
    benchmark::DoNotOptimize(directrixDistance);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * (kTableSize - 1));  // integration steps
}
BENCHMARK(BM_SimulateOrbit);

}  // namespace
