/*
 * Runs FindCursorReport over byte strings with and without a complete report and compares the
 * position and the range it answers.
 */
#include "console/cursor_report.h"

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
    // Compared only when a report is expected; the zeros in the other cases are never looked at.
    std::size_t begin, end;
  };
  // In "after a key sequence" the ESC [ A fills bytes 0 to 2 and fails for want of a digit, so the
  // report runs from 3 to 11 and the z stays outside.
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
    ASSERT_EQ(c.position.has_value(), report.has_value());
    if (report) {
      EXPECT_EQ(c.position->first, report->row);
      EXPECT_EQ(c.position->second, report->column);
      EXPECT_EQ(c.begin, report->begin);
      EXPECT_EQ(c.end, report->end);
    }
  }
}

}  // namespace
}  // namespace zembrax
