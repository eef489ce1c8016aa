// How fast CONVERT turns a 65,280-byte program into DATA lines through the
// real file channels: one positioned read per input byte, one write per 512
// bytes of output.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "channels/channels.h"
#include "channels/posix_file_host.h"
#include "datalines/convert.h"

namespace zembrax {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kInputLength = 65280;

// A scratch directory made the working directory for the benchmark's life.
class ScratchDir {
 public:
  ScratchDir() {
    std::string pattern = (fs::temp_directory_path() / "zembrax-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
      throw fs::filesystem_error("mkdtemp", std::error_code());
    }
    path_ = pattern;
    previous_ = fs::current_path();
    fs::current_path(path_);
  }
  ~ScratchDir() {
    std::error_code ignored;
    fs::current_path(previous_, ignored);
    fs::remove_all(path_, ignored);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

 private:
  fs::path path_;
  fs::path previous_;
};

void BM_Convert65280Bytes(benchmark::State& state) {
  const ScratchDir scratch;
  {
    std::ofstream input("PROG.COM", std::ios::binary);
    for (std::size_t i = 0; i < kInputLength; ++i) {
      input.put(static_cast<char>(i * 7 + i / 256));
    }
  }
  PosixFileHost host(HostEncoding::kBytes);
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove("PROG.BAS");
    state.ResumeTiming();
    Channels channels(host);
    std::int16_t item_counter = 0;
    channels.OpenBinary("PROG.COM", 1);
    channels.OpenAppend("PROG.BAS", 2);
    CONVERT(channels, {1, 2}, item_counter);
    channels.CloseAll();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kInputLength));
}
BENCHMARK(BM_Convert65280Bytes)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zembrax

BENCHMARK_MAIN();
