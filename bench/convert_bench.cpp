// How fast CONVERT turns a 65,280-byte program into DATA lines through the
// real file channels as the run uses them (the undo armed, the output
// synced at its close): one positioned read per input byte, one write per
// 512 bytes of output. Beside it the floor of that rule, the same reads,
// writes and one sync made directly, measured the same way.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <array>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "channels/channels.h"
#include "channels/interruption_undo.h"
#include "channels/posix_file_host.h"
#include "datalines/convert.h"
#include "directories/posix_host_directories.h"
#include "support/temp_dir.h"

namespace zembrax {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kInputLength = 65280;

// A temporary directory made the working directory for the benchmark's life.
class ScratchDir {
 public:
  ScratchDir() : previous_(fs::current_path()) { fs::current_path(dir_.path()); }
  ~ScratchDir() {
    std::error_code ignored;
    fs::current_path(previous_, ignored);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

 private:
  testing::TempDir dir_;
  fs::path previous_;
};

void WriteInput() {
  std::ofstream input("PROG.COM", std::ios::binary);
  for (std::size_t i = 0; i < kInputLength; ++i) {
    input.put(static_cast<char>(i * 7 + i / 256));
  }
}

void BM_Convert65280Bytes(benchmark::State& state) {
  const ScratchDir scratch;
  WriteInput();
  PosixInterruptionUndo undo;
  PosixFileHost host(undo);
  PosixHostDirectories directories(HostEncoding::kBytes);
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove("PROG.BAS");
    state.ResumeTiming();
    Channels channels(host, undo, directories);
    std::int16_t item_counter = 0;
    channels.OpenBinary("PROG.COM", 1);
    channels.OpenAppend("PROG.BAS", 2);
    channels.UndoOnInterruption(2);
    CONVERT(channels, {1, 2}, item_counter);
    channels.CloseChannel(2);
    channels.CloseChannel(1);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kInputLength));
}
BENCHMARK(BM_Convert65280Bytes)->Unit(benchmark::kMillisecond);

// The least the rule allows: a four-byte positioned read per input byte,
// the finished lines appended 512 bytes at a time, one sync, the closes.
void BM_OneReadPerByteFloor(benchmark::State& state) {
  const ScratchDir scratch;
  WriteInput();
  std::string lines;
  {
    PosixInterruptionUndo undo;
    PosixFileHost host(undo);
    PosixHostDirectories directories(HostEncoding::kBytes);
    Channels channels(host, undo, directories);
    std::int16_t item_counter = 0;
    channels.OpenBinary("PROG.COM", 1);
    channels.OpenAppend("LINES.BAS", 2);
    CONVERT(channels, {1, 2}, item_counter);
    channels.CloseAll();
    std::ifstream made("LINES.BAS", std::ios::binary);
    lines.assign(std::istreambuf_iterator<char>(made), std::istreambuf_iterator<char>());
  }
  constexpr std::size_t kPiece = 512;
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove("PROG.BAS");
    state.ResumeTiming();
    const int input = open("PROG.COM", O_RDONLY | O_CLOEXEC);
    const int output = open("PROG.BAS", O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    std::size_t written = 0;
    std::array<std::uint8_t, 4> value{};
    for (std::size_t position = 0; position < kInputLength; ++position) {
      benchmark::DoNotOptimize(
          pread(input, value.data(), value.size(), static_cast<off_t>(position)));
      // A piece goes out once the bytes it shows have been read.
      if ((position + 1) * lines.size() >= (written + kPiece) * kInputLength) {
        benchmark::DoNotOptimize(write(output, lines.data() + written, kPiece));
        written += kPiece;
      }
    }
    benchmark::DoNotOptimize(write(output, lines.data() + written, lines.size() - written));
    fsync(output);
    close(output);
    close(input);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kInputLength));
}
BENCHMARK(BM_OneReadPerByteFloor)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zembrax

BENCHMARK_MAIN();
