/*
 * Checks that a terminal's replies are picked out of input that also holds typed keys and other
 * sequences. Each test walks a table of byte strings and compares the values read from the reply
 * and the bytes it takes up. Unfinished or merely similar input must give no report at all.
 */
#include "terminal/cursor_report.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zembrax {
namespace {

TEST(CursorReport, FoundAmongOtherBytes) {
  struct Case {
    const char* name;
    std::string bytes;
    std::optional<std::pair<int, int>> position;
    // Half-open byte range of the report: after the three bytes of ESC [ A, the eight of ESC
    // [25;80R give 3 and 11. Cases without a report leave 0, 0, which is not compared.
    std::size_t begin, end;
  };
  const std::vector<Case> cases = {
      {"alone", "\x1b[12;40R", std::pair{12, 40}, 0, 8},
      {"after typed keys", "ab\x1b[1;1R", std::pair{1, 1}, 2, 8},
      {"after a key sequence", "\x1b[A\x1b[25;80Rz", std::pair{25, 80}, 3, 11},
      {"unfinished", "\x1b[12;4", std::nullopt, 0, 0},
      {"no column", "\x1b[12R", std::nullopt, 0, 0},
      {"a key that looks alike", "\x1b[1;2P", std::nullopt, 0, 0},
      {"absurd number", "\x1b[9999999;1R", std::nullopt, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto report = FindCursorReport(c.bytes);
    // Must be an ASSERT: once both sides agree, a present report means position may be
    // dereferenced below.
    ASSERT_EQ(c.position.has_value(), report.has_value());
    if (report) {
      EXPECT_EQ(c.position->first, report->row);
      EXPECT_EQ(c.position->second, report->column);
      EXPECT_EQ(c.begin, report->begin);
      EXPECT_EQ(c.end, report->end);
    }
  }
}

TEST(CursorStyleReport, FoundAmongOtherBytesWithTheStyleItNames) {
  struct Case {
    const char* name;
    std::string bytes;
    // Kept apart from style, because a complete reply can be found, with its range, and still name
    // no usable style.
    bool found;
    std::optional<int> style;
    std::size_t begin, end;
  };
  const std::vector<Case> cases = {
      {"steady block", "\x1bP1$r2 q\x1b\\", true, 2, 0, 10},
      {"the validity digit either way", "\x1bP0$r6 q\x1b\\", true, 6, 0, 10},
      {"after typed keys", "ab\x1bP1$r4 q\x1b\\c", true, 4, 2, 12},
      {"a refused request names nothing", "\x1bP0$r\x1b\\", true, std::nullopt, 0, 7},
      {"another setting", "\x1bP1$r0m\x1b\\", true, std::nullopt, 0, 9},
      {"no such style", "\x1bP1$r9 q\x1b\\", true, std::nullopt, 0, 10},
      {"unfinished", "\x1bP1$r2 q", false, std::nullopt, 0, 0},
      {"another string", "\x1bP+r2 q\x1b\\", false, std::nullopt, 0, 0},
      {"a cursor report", "\x1b[2;1R", false, std::nullopt, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto report = FindCursorStyleReport(c.bytes);
    ASSERT_EQ(c.found, report.has_value());
    if (report) {
      EXPECT_EQ(c.style, report->style);
      EXPECT_EQ(c.begin, report->begin);
      EXPECT_EQ(c.end, report->end);
    }
  }
}

}  // namespace
}  // namespace zembrax
