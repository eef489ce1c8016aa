// How long a search takes as the directory grows, for one match among many
// entries and for a wildcard that reaches the count's cap.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "lookup/fsearch.h"
#include "lookup/host_dos_services.h"
#include "support/temp_dir.h"

namespace zembrax {
namespace {

void Search(benchmark::State& state, const std::string& name) {
  testing::TempDir dir;
  for (std::int64_t i = 0; i < state.range(0); ++i) {
    dir.Write("F" + std::to_string(i) + ".COM", "");
  }
  HostDosServices dos(dir.path(), HostEncoding::kBytes);
  DirectorySearch search(dos);
  for (auto _ : state) {
    std::string searched = name;
    std::int16_t count = 0;
    search.FSEARCH(searched, count);
    benchmark::DoNotOptimize(count);
  }
  state.SetComplexityN(state.range(0));
}

void BM_OneMatch(benchmark::State& state) { Search(state, "F7.COM"); }
void BM_Wildcard(benchmark::State& state) { Search(state, "*.COM"); }

BENCHMARK(BM_OneMatch)->RangeMultiplier(10)->Range(10, 10000)->Complexity();
BENCHMARK(BM_Wildcard)->RangeMultiplier(10)->Range(10, 10000)->Complexity();

}  // namespace
}  // namespace zembrax

BENCHMARK_MAIN();
