// An input cut by another program while it is converted: the lines for the
// bytes read until then stay and the run fails at the first read that finds
// bytes missing, rather than writing zeros for them and reporting success.
// An input that grows is converted to the length it had at the start.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstddef>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include "faults/fault_run.h"
#include "support/temp_dir.h"

namespace zembrax::faults {
namespace {

using testing::ReportLine;

// Where the first item of the lines that ends past offset ends.
std::size_t ItemEndAfter(const std::string& lines, std::size_t offset) {
  const std::size_t end = lines.find_first_of(",\n", offset);
  return end == std::string::npos ? lines.size() : end + 1;
}

TEST(ShrinkingInput, FailsTheTransferAtTheFirstLostByteAndKeepsTheLinesBefore) {
  const std::string existing = "10 REM BEFORE\r\n";
  const std::string input = RandomBytes(1 << 20, 21);
  const std::string data = DataLinesOf(input);
  // Each position reads four bytes: the last one read whole ends three
  // bytes before the cut, so this cut leaves whole lines.
  constexpr std::size_t kCut = 20 * 26214 + 3;
  const std::string failed = StagedFailureLines("error by data transfer !", 62);
  struct Case {
    const char* what;
    std::function<void(const std::string& path)> act;
    std::string expected_end;  // of the output, after the banner and the progress lines
    // The bytes whose lines the file holds; nothing when they are the ones
    // read before the stop, however many that was.
    std::optional<std::size_t> converted;
  };
  const Case cases[] = {
      {"cut to half", [](const std::string& path) { ASSERT_EQ(truncate(path.c_str(), kCut), 0); },
       failed, kCut - 3},
      {"emptied", [](const std::string& path) { ASSERT_EQ(truncate(path.c_str(), 0), 0); }, failed,
       std::nullopt},
      {"grown", [](const std::string& path) { std::ofstream(path, std::ios::app) << "MORE BYTES"; },
       ReportLine(input.size()), input.size()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testing::TempDir dir;
    dir.Write("BIG.COM", input);
    dir.Write("OUT.BAS", existing);

    ZembraxInBackground run({"big", "out.bas"}, dir.path());
    const auto stopped_at = StopOnceGrown(run, dir / "OUT.BAS", existing.size());
    ASSERT_TRUE(stopped_at.has_value());
    ASSERT_LT(*stopped_at, existing.size() + DataLinesOf(input.substr(0, kCut - 3)).size())
        << "the run read past the cut before it was stopped";
    c.act(dir / "BIG.COM");
    kill(run.pid(), SIGCONT);
    const auto result = run.Finish();

    EXPECT_EQ(result.exit_code, c.expected_end == failed ? 1 : 0);
    EXPECT_EQ(result.output, Converting("OUT.BAS") + c.expected_end);
    const std::string left = dir.Read("OUT.BAS");
    ASSERT_GE(left.size(), *stopped_at);
    ASSERT_EQ(left.substr(0, existing.size()), existing);
    const std::string lines = left.substr(existing.size());
    if (c.converted) {
      EXPECT_TRUE(lines == DataLinesOf(input.substr(0, *c.converted)))
          << lines.size() << " bytes of lines";
    } else {
      // Every item read before the stop, the last line left open after its comma.
      EXPECT_TRUE(data.compare(0, lines.size(), lines) == 0) << lines.size() << " bytes of lines";
      EXPECT_TRUE(lines.empty() || lines.back() == ',' || lines.back() == '\n')
          << "the lines end inside an item";
      // Stopped, the run held at most one buffer of 512 bytes besides what it
      // had written, and the item it was adding when stopped.
      EXPECT_LE(lines.size(), ItemEndAfter(data, *stopped_at - existing.size() + 512));
    }
  }
}

}  // namespace
}  // namespace zembrax::faults
