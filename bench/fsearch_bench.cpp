// How long a search takes as the directory grows, for one match among many
// entries and for a wildcard that reaches the count's cap.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "lookup/fsearch.h"
#include "lookup/host_dos_services.h"
#include "support/directories_in_dir.h"
#include "support/temp_dir.h"

namespace zembrax {
namespace {

// Names in the directory are ASCII; a UTF-8 locale still looks at each one.
void Search(benchmark::State& state, const std::string& name, HostEncoding encoding) {
  testing::TempDir dir;
  for (std::int64_t i = 0; i < state.range(0); ++i) {
    dir.Write("F" + std::to_string(i) + ".COM", "");
  }
  testing::DirectoriesInDir directories(dir.path(), encoding);
  HostDosServices dos(directories);
  DirectorySearch search(dos);
  for (auto _ : state) {
    std::string searched = name;
    std::int16_t count = 0;
    search.FSEARCH(searched, count);
    benchmark::DoNotOptimize(count);
  }
  state.SetComplexityN(state.range(0));
}

void BM_OneMatch(benchmark::State& state) { Search(state, "F7.COM", HostEncoding::kBytes); }
void BM_Wildcard(benchmark::State& state) { Search(state, "*.COM", HostEncoding::kBytes); }
void BM_OneMatchUtf8(benchmark::State& state) { Search(state, "F7.COM", HostEncoding::kUtf8); }
void BM_WildcardUtf8(benchmark::State& state) { Search(state, "*.COM", HostEncoding::kUtf8); }

BENCHMARK(BM_OneMatch)->RangeMultiplier(10)->Range(10, 10000)->Complexity();
BENCHMARK(BM_Wildcard)->RangeMultiplier(10)->Range(10, 10000)->Complexity();
BENCHMARK(BM_OneMatchUtf8)->RangeMultiplier(10)->Range(10, 10000)->Complexity();
BENCHMARK(BM_WildcardUtf8)->RangeMultiplier(10)->Range(10, 10000)->Complexity();

}  // namespace
}  // namespace zembrax

BENCHMARK_MAIN();
