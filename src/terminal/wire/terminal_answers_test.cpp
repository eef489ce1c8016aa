/*
 * Runs each Find function over tables of byte strings: answers alone, among keys or other answers,
 * cut short, or only similar to the one sought. A row gives the values expected and the begin and
 * end offsets, which show that the surrounding bytes are left out. Each loop first compares
 * whether an answer was found at all and reads the details only if it was. The settings table also
 * passes the text found to both CursorStyleOf and ScrollRegionOf, so that neither takes the
 * other's setting for its own.
 */
#include "terminal/wire/terminal_answers.h"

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
    // Offsets into bytes, the end being one past the answer; rows without a position leave them 0,
    // and they are not compared.
    std::size_t begin, end;
  };
  // In "after a key sequence" the arrow key takes bytes 0 to 2, so the report begins at 3; its 8
  // bytes end at 11 and the "z" stays outside.
  const std::vector<Case> cases = {
      {"alone", "\x1b[12;40R", std::pair{12, 40}, 0, 8},
      {"after typed keys", "ab\x1b[1;1R", std::pair{1, 1}, 2, 8},
      {"after a key sequence", "\x1b[A\x1b[25;80Rz", std::pair{25, 80}, 3, 11},
      {"unfinished", "\x1b[12;4", std::nullopt, 0, 0},
      {"no column", "\x1b[12R", std::nullopt, 0, 0},
      {"a key that looks alike", "\x1b[1;2P", std::nullopt, 0, 0},
      {"absurd number", "\x1b[9999999;1R", std::nullopt, 0, 0},
      {"after a start that is none", "\x1b[\x1b[3;4R", std::pair{3, 4}, 2, 8},
      // The bytes end right before the final 'R' that follows them in memory.
      {"cut before its final byte", "\x1b[3;4R", std::nullopt, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string_view bytes(c.bytes);
    // The view is one byte shorter than the string, so the 'R' lies just past its end. A reader
    // that looked there without checking the size would find a complete report. Comparing with a
    // string_view compares the characters of the name, not the pointers.
    const auto report = FindCursorReport(c.name == std::string_view("cut before its final byte")
                                             ? bytes.substr(0, bytes.size() - 1)
                                             : bytes);
    // ASSERT leaves the test on a mismatch, so the expected position is not read below when there
    // is none.
    ASSERT_EQ(c.position.has_value(), report.has_value());
    if (report) {
      EXPECT_EQ(c.position->first, report->row);
      EXPECT_EQ(c.position->second, report->column);
      EXPECT_EQ(c.begin, report->begin);
      EXPECT_EQ(c.end, report->end);
    }
  }
}

TEST(SettingReport, FoundAmongOtherBytesWithTheStyleOrRegionItNames) {
  struct Case {
    const char* name;
    std::string bytes;
    std::size_t length;  // of the bytes looked at; the rest lies beyond them in memory
    // Kept apart from style and region, since an answer can be found and name neither, as a
    // refused request does.
    bool found;
    std::optional<int> style;
    std::optional<ScrollRegion> region;
    std::size_t begin, end;
  };
  // As a length for substr() this means up to the end of the string.
  const std::size_t all = std::string::npos;
  // "3;20q" has a region's numbers but not its final, and after the 3 a style would need " q". In
  // the last row the four bytes end right after "ESC P", so even the validity digit lies outside
  // them.
  const std::vector<Case> cases = {
      {"steady block", "\x1bP1$r2 q\x1b\\", all, true, 2, std::nullopt, 0, 10},
      {"the validity digit either way", "\x1bP0$r6 q\x1b\\", all, true, 6, std::nullopt, 0, 10},
      {"after typed keys", "ab\x1bP1$r4 q\x1b\\c", all, true, 4, std::nullopt, 2, 12},
      {"after a start that is none", "\x1bP\x1bP1$r2 q\x1b\\", all, true, 2, std::nullopt, 2, 12},
      {"a refused request names nothing", "\x1bP0$r\x1b\\", all, true, std::nullopt, std::nullopt,
       0, 7},
      {"another setting", "\x1bP1$r0m\x1b\\", all, true, std::nullopt, std::nullopt, 0, 9},
      {"no such style", "\x1bP1$r9 q\x1b\\", all, true, std::nullopt, std::nullopt, 0, 10},
      {"a scroll region", "\x1bP1$r3;20r\x1b\\", all, true, std::nullopt, ScrollRegion{3, 20}, 0,
       12},
      {"a region upside down", "\x1bP1$r20;3r\x1b\\", all, true, std::nullopt, std::nullopt, 0, 12},
      {"two numbers with another final", "\x1bP1$r3;20q\x1b\\", all, true, std::nullopt,
       std::nullopt, 0, 12},
      {"a region's final alone", "\x1bP1$rr\x1b\\", all, true, std::nullopt, std::nullopt, 0, 8},
      {"unfinished", "\x1bP1$r2 q", all, false, std::nullopt, std::nullopt, 0, 0},
      {"another string", "\x1bP+r2 q\x1b\\", all, false, std::nullopt, std::nullopt, 0, 0},
      {"a cursor report", "\x1b[2;1R", all, false, std::nullopt, std::nullopt, 0, 0},
      {"its start at the end of the bytes", "ab\x1bP1$r2 q\x1b\\", 4, false, std::nullopt,
       std::nullopt, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The setting found points into c.bytes, which outlives the checks below.
    const auto report = FindSettingReport(std::string_view(c.bytes).substr(0, c.length));
    ASSERT_EQ(c.found, report.has_value());
    if (report) {
      EXPECT_EQ(c.style, CursorStyleOf(report->setting));
      EXPECT_EQ(c.region, ScrollRegionOf(report->setting));
      EXPECT_EQ(c.begin, report->begin);
      EXPECT_EQ(c.end, report->end);
    }
  }
}

TEST(ModeReport, FoundAmongOtherBytesWithTheStateItNames) {
  struct Case {
    const char* name;
    std::string bytes;
    // None means that no report is found; a mode with no state means that the terminal answered
    // without knowing it.
    std::optional<int> mode;
    std::optional<bool> set;
    std::size_t begin, end;
  };
  // In the row with a cursor report, that report fills bytes 1 to 6 and has no '?', so the search
  // passes it and finds the mode answer from 7 to 16.
  const std::vector<Case> cases = {
      {"autowrap set", "\x1b[?7;1$y", 7, true, 0, 8},
      {"cursor reset", "\x1b[?25;2$y", 25, false, 0, 9},
      {"permanently set", "\x1b[?7;3$y", 7, true, 0, 8},
      {"permanently reset", "\x1b[?7;4$y", 7, false, 0, 8},
      {"not recognised", "\x1b[?7;0$y", 7, std::nullopt, 0, 8},
      {"after keys and a cursor report", "a\x1b[2;1R\x1b[?25;1$y", 25, true, 7, 16},
      {"an ANSI mode is none of ours", "\x1b[7;1$y", std::nullopt, std::nullopt, 0, 0},
      {"unfinished", "\x1b[?7;1$", std::nullopt, std::nullopt, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto report = FindModeReport(c.bytes);
    ASSERT_EQ(c.mode.has_value(), report.has_value());
    if (report) {
      EXPECT_EQ(*c.mode, report->mode);
      EXPECT_EQ(c.set, report->set);
      EXPECT_EQ(c.begin, report->begin);
      EXPECT_EQ(c.end, report->end);
    }
  }
}

TEST(DeviceAttributes, FoundAmongOtherBytesWithTheClassTheyClaim) {
  struct Case {
    const char* name;
    std::string bytes;
    std::optional<int> service_class;
    std::size_t begin, end;
  };
  // The mode answer in the third row fills bytes 2 to 9 and shares its start with the attributes,
  // which follow from 10 to 17. Secondary attributes have '>' in place of '?', so no start
  // matches. In "62;;1" the second ';' stands where a number must be, which refuses the whole
  // answer.
  const std::vector<Case> cases = {
      {"xterm", "\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c", 64, 0, 35},
      {"with no extensions", "\x1b[?6c", 6, 0, 5},
      {"after typed keys and a mode answer", "ab\x1b[?7;2$y\x1b[?1;2cz", 1, 10, 17},
      {"unfinished", "\x1b[?1;2", std::nullopt, 0, 0},
      {"secondary attributes are other answers", "\x1b[>41;354;0c", std::nullopt, 0, 0},
      {"an empty extension", "\x1b[?62;;1c", std::nullopt, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto attributes = FindDeviceAttributes(c.bytes);
    ASSERT_EQ(c.service_class.has_value(), attributes.has_value());
    if (attributes) {
      EXPECT_EQ(*c.service_class, attributes->service_class);
      EXPECT_EQ(c.begin, attributes->begin);
      EXPECT_EQ(c.end, attributes->end);
    }
  }
}

}  // namespace
}  // namespace zembrax
