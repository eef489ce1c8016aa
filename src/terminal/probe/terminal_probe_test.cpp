#include "terminal/probe/terminal_probe.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>
#include <cerrno>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace zembrax {
namespace {

// A "terminal" made of two pipes: the answer is in the input beforehand.
TerminalFacts ProbeWithAnswer(const std::string& answer, SettingsRequest settings,
                              std::string& query) {
  int input[2];
  int output[2];
  EXPECT_EQ(0, pipe(input));
  EXPECT_EQ(0, pipe(output));
  EXPECT_EQ(static_cast<ssize_t>(answer.size()), write(input[1], answer.data(), answer.size()));
  TerminalFacts facts = ProbeTerminal(input[0], output[1], settings);
  close(output[1]);
  char bytes[256];
  const ssize_t count = read(output[0], bytes, sizeof bytes);
  query.assign(bytes, count > 0 ? static_cast<std::size_t>(count) : 0);
  for (const int fd : {input[0], input[1], output[0]}) {
    close(fd);
  }
  return facts;
}

TEST(ProbeTerminal, ReadsTheAnswersAndKeepsKeysTypedAhead) {
  struct Case {
    const char* name;
    SettingsRequest settings;
    std::string answer;
    std::string query;
    std::optional<int> cursor_style;
    TerminalModes modes;
    std::string typed_ahead;
  };
  // The cursor style, the scroll region, autowrap, cursor visibility, then
  // the position.
  const std::string settings_query = "\x1bP$q q\x1b\\\x1bP$qr\x1b\\\x1b[?7$p\x1b[?25$p\x1b[6n";
  const std::vector<Case> cases = {
      {"position only", SettingsRequest::kNone, "ab\x1b[7;3R", "\x1b[6n", std::nullopt, {}, "ab"},
      {"style first, keys around",
       SettingsRequest::kAll,
       "a\x1bP1$r2 q\x1b\\b\x1b[7;3Rc",
       settings_query,
       2,
       {},
       "abc"},
      {"style refused",
       SettingsRequest::kAll,
       "\x1bP0$r\x1b\\\x1b[7;3R",
       settings_query,
       std::nullopt,
       {},
       ""},
      {"style never answered",
       SettingsRequest::kAll,
       "\x1b[7;3R",
       settings_query,
       std::nullopt,
       {},
       ""},
      {"all answered as xterm does",
       SettingsRequest::kAll,
       "\x1bP1$r2 q\x1b\\\x1bP1$r3;20r\x1b\\\x1b[?7;2$y\x1b[?25;2$yk\x1b[7;3R",
       settings_query,
       2,
       {.autowrap = false, .cursor_visible = false, .scroll_region = ScrollRegion{3, 20}},
       "k"},
      {"both settings refused, modes unknown",
       SettingsRequest::kAll,
       "\x1bP0$r\x1b\\\x1bP0$r\x1b\\\x1b[?7;0$y\x1b[?25;1$y\x1b[7;3R",
       settings_query,
       std::nullopt,
       {.autowrap = std::nullopt, .cursor_visible = true, .scroll_region = std::nullopt},
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string query;
    const TerminalFacts facts = ProbeWithAnswer(c.answer, c.settings, query);
    EXPECT_EQ(c.query, query);
    EXPECT_EQ(7, facts.cursor_row);
    EXPECT_EQ(3, facts.cursor_column);
    EXPECT_EQ(c.cursor_style, facts.cursor_style);
    EXPECT_EQ(c.modes.autowrap, facts.modes.autowrap);
    EXPECT_EQ(c.modes.cursor_visible, facts.modes.cursor_visible);
    EXPECT_EQ(c.modes.scroll_region, facts.modes.scroll_region);
    EXPECT_EQ(c.typed_ahead, facts.typed_ahead);
  }
}

// The settings requests go only to a terminal whose device attributes claim
// the level that defines them, the mode requests also to older classes: GNU
// screen shows a device control string as text, the Linux console reads
// ESC P as a palette change and shows a mode request's final byte. The
// device attributes are those each terminal sends (tried by hand).
TEST(ProbeTerminal, AsksOnlyWhatTheDeviceAttributesClaim) {
  struct Case {
    const char* terminal;
    std::string attributes;
    SettingsQuestions asked;
  };
  const std::string first_round = "\x1b[c\x1b[6n";
  const std::string modes_round = "\x1b[?7$p\x1b[?25$p\x1b[6n";
  const std::string all_round = "\x1bP$q q\x1b\\\x1bP$qr\x1b\\" + modes_round;
  const std::string settings_answers = "\x1bP1$r2 q\x1b\\\x1bP1$r3;20r\x1b\\";
  const std::string modes_answers = "\x1b[?7;2$y\x1b[?25;2$y";
  const std::vector<Case> cases = {
      {"xterm (a VT420)", "\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c", SettingsQuestions::kAll},
      {"a VT320", "\x1b[?63;1;2c", SettingsQuestions::kAll},
      {"a VT220", "\x1b[?62;1;2;6c", SettingsQuestions::kModes},
      {"GNU screen, tmux and rxvt-unicode (a VT100)", "\x1b[?1;2c", SettingsQuestions::kModes},
      {"the Linux console (a VT102)", "\x1b[?6c", SettingsQuestions::kNone},
      {"no device attributes", "", SettingsQuestions::kNone},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.terminal);
    // The first round's answer, then a key, then the second round's.
    std::string answer = c.attributes + "\x1b[7;3Rk";
    std::string expected_query = first_round;
    if (c.asked == SettingsQuestions::kAll) {
      answer += settings_answers;
      expected_query += all_round;
    } else if (c.asked == SettingsQuestions::kModes) {
      expected_query += modes_round;
    }
    if (c.asked != SettingsQuestions::kNone) {
      answer += modes_answers + "\x1b[7;3R";
    }
    std::string query;
    const TerminalFacts facts = ProbeWithAnswer(answer, SettingsRequest::kAsClaimed, query);
    EXPECT_EQ(expected_query, query);
    EXPECT_EQ(c.asked, facts.asked);
    EXPECT_EQ(7, facts.cursor_row);
    EXPECT_EQ(3, facts.cursor_column);
    EXPECT_TRUE(facts.position_told);
    const bool all = c.asked == SettingsQuestions::kAll;
    EXPECT_EQ(all ? std::optional<int>(2) : std::nullopt, facts.cursor_style);
    EXPECT_EQ(all ? std::optional<ScrollRegion>(ScrollRegion{3, 20}) : std::nullopt,
              facts.modes.scroll_region);
    EXPECT_EQ(c.asked != SettingsQuestions::kNone ? std::optional<bool>(false) : std::nullopt,
              facts.modes.autowrap);
    EXPECT_EQ("k", facts.typed_ahead) << "only the key is left of the answers";
  }
}

// An answer whose first part comes within the wait and the rest 40 ms after
// it is read to its end: its rest read as keys would be typed.
TEST(ProbeTerminal, AnAnswerBegunWithinTheWaitIsReadToItsEnd) {
  struct Case {
    const char* name;
    SettingsRequest settings;
    std::string first_part;
    std::string rest;
    std::string typed_ahead;
  };
  const std::vector<Case> cases = {
      {"the cursor report", SettingsRequest::kNone, "a\x1b[7", ";3Rb", "ab"},
      {"the device attributes, then the report", SettingsRequest::kAsClaimed, "\x1b[?6",
       "c\x1b[7;3R", ""},
      {"a setting", SettingsRequest::kAll, "\x1bP1$r2 ", "q\x1b\\\x1b[7;3R", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int input[2];
    int output[2];
    ASSERT_EQ(0, pipe(input));
    ASSERT_EQ(0, pipe(output));
    ASSERT_EQ(static_cast<ssize_t>(c.first_part.size()),
              write(input[1], c.first_part.data(), c.first_part.size()));
    // The wait ends 0.5 s after the probe begins, which is after this time.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    std::thread late([&] {
      std::this_thread::sleep_until(deadline + std::chrono::milliseconds(40));
      EXPECT_EQ(static_cast<ssize_t>(c.rest.size()), write(input[1], c.rest.data(), c.rest.size()));
    });
    const TerminalFacts facts = ProbeTerminal(input[0], output[1], c.settings);
    late.join();
    EXPECT_EQ(7, facts.cursor_row);
    EXPECT_EQ(3, facts.cursor_column);
    EXPECT_EQ(c.typed_ahead, facts.typed_ahead);
    for (const int fd : {input[0], input[1], output[0], output[1]}) {
      close(fd);
    }
  }
}

// `stty rows 0` (or columns 0) tells no size: the screen's own is used, and
// the cursor counts as on its last row.
TEST(ProbeTerminal, ASizeOfZeroCountsAsNotTold) {
  struct Case {
    unsigned short rows, columns;
    int expected_rows, expected_columns;
  };
  for (const auto& c :
       std::vector<Case>{{0, 132, 25, 80}, {43, 0, 25, 80}, {0, 0, 25, 80}, {43, 132, 43, 132}}) {
    SCOPED_TRACE(std::to_string(c.rows) + "x" + std::to_string(c.columns));
    struct winsize size {};
    size.ws_row = c.rows;
    size.ws_col = c.columns;
    int master = -1;
    int slave = -1;
    ASSERT_EQ(0, openpty(&master, &slave, nullptr, nullptr, &size));
    const TerminalFacts facts = ProbeTerminal(-1, slave, SettingsRequest::kNone);
    EXPECT_EQ(c.expected_rows, facts.rows);
    EXPECT_EQ(c.expected_columns, facts.columns);
    EXPECT_EQ(c.expected_rows, facts.cursor_row);
    close(master);
    close(slave);
  }
}

// errno says EINTR from an earlier call when the answer is ready: a poll
// that worked is read, not taken for one interrupted. The screen is a
// terminal, so that nothing in the probe sets errno before it polls.
TEST(ProbeTerminal, AStaleInterruptionDoesNotHideAReadyAnswer) {
  int master = -1;
  int screen = -1;
  ASSERT_EQ(0, openpty(&master, &screen, nullptr, nullptr, nullptr));
  int input[2];
  ASSERT_EQ(0, pipe(input));
  const std::string answer = "\x1b[7;3R";
  ASSERT_EQ(static_cast<ssize_t>(answer.size()), write(input[1], answer.data(), answer.size()));
  errno = EINTR;
  const TerminalFacts facts = ProbeTerminal(input[0], screen, SettingsRequest::kNone);
  EXPECT_EQ(7, facts.cursor_row);
  EXPECT_EQ(3, facts.cursor_column);
  for (const int fd : {input[0], input[1], master, screen}) {
    close(fd);
  }
}

TEST(ProbeTerminal, NoAnswerMeansColumn1OfTheLastRow) {
  std::string query;
  const TerminalFacts facts = ProbeWithAnswer("x", SettingsRequest::kAsClaimed, query);
  EXPECT_FALSE(facts.position_told) << "a redraw keeps its place instead";
  EXPECT_EQ(facts.rows, facts.cursor_row);
  EXPECT_EQ(1, facts.cursor_column);
  EXPECT_EQ(std::nullopt, facts.cursor_style);
  EXPECT_EQ("x", facts.typed_ahead);
}

// An answer nobody reads would reach the shell after the run.
TEST(ProbeTerminal, AsksNothingWithoutADescriptorForTheAnswers) {
  int output[2];
  ASSERT_EQ(0, pipe2(output, O_NONBLOCK));
  const TerminalFacts facts = ProbeTerminal(-1, output[1], SettingsRequest::kAsClaimed);
  char byte = 0;
  EXPECT_EQ(-1, read(output[0], &byte, 1)) << "something was asked";
  EXPECT_EQ(facts.rows, facts.cursor_row);
  close(output[0]);
  close(output[1]);
}

// A question the terminal did not take has no answer to wait for: the keys
// typed meanwhile stay where the key reader finds them.
TEST(ProbeTerminal, AQuestionNotWrittenWaitsForNoAnswer) {
  const int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
  if (full < 0) {
    GTEST_SKIP() << "this machine has no /dev/full to refuse the question";
  }
  int input[2];
  ASSERT_EQ(0, pipe(input));
  ASSERT_EQ(1, write(input[1], "x", 1));
  const TerminalFacts facts = ProbeTerminal(input[0], full, SettingsRequest::kAsClaimed);
  EXPECT_EQ(facts.rows, facts.cursor_row);
  EXPECT_EQ(1, facts.cursor_column);
  EXPECT_EQ("", facts.typed_ahead);
  ASSERT_EQ(0, fcntl(input[0], F_SETFL, O_NONBLOCK));
  char byte = 0;
  EXPECT_EQ(1, read(input[0], &byte, 1)) << "the typed key was taken as part of an answer";
  EXPECT_EQ('x', byte);
  for (const int fd : {input[0], input[1], full}) {
    close(fd);
  }
}

// Where the caller's line ends scroll is asked only of a terminal that
// answered and did not report its region: the cursor moved down as far as
// it goes, its position asked, then put back where it was.
TEST(AskScrollBottom, AsksOnlyWhereTheRegionIsUnknownAndPutsTheCursorBack) {
  struct Case {
    const char* situation;
    SettingsQuestions asked;
    std::optional<ScrollRegion> reported;
    std::string answer;
    std::string query;
    std::optional<int> scroll_bottom;
    std::string typed_ahead;
  };
  const std::string asked = "\x1b[999B\x1b[6n\x1b[18;3H";
  const std::vector<Case> cases = {
      {"a region's bottom below", SettingsQuestions::kModes, std::nullopt, "k\x1b[20;1R", asked, 20,
       "k"},
      {"no region: the last row", SettingsQuestions::kAll, std::nullopt, "\x1b[25;1R", asked, 25,
       ""},
      {"an answer above the cursor is no bottom", SettingsQuestions::kModes, std::nullopt,
       "\x1b[3;1R", asked, std::nullopt, ""},
      {"the region reported", SettingsQuestions::kAll, ScrollRegion{5, 20}, "", "", std::nullopt,
       ""},
      {"a terminal that did not answer", SettingsQuestions::kNone, std::nullopt, "", "",
       std::nullopt, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.situation);
    int input[2];
    int output[2];
    ASSERT_EQ(0, pipe(input));
    ASSERT_EQ(0, pipe(output));
    ASSERT_EQ(static_cast<ssize_t>(c.answer.size()),
              write(input[1], c.answer.data(), c.answer.size()));
    TerminalFacts facts;
    facts.cursor_row = 18;
    facts.cursor_column = 3;
    facts.asked = c.asked;
    facts.modes.scroll_region = c.reported;
    AskScrollBottom(input[0], output[1], facts);
    close(output[1]);
    char bytes[256];
    const ssize_t count = read(output[0], bytes, sizeof bytes);
    EXPECT_EQ(c.query, std::string(bytes, count > 0 ? static_cast<std::size_t>(count) : 0));
    EXPECT_EQ(c.scroll_bottom, facts.scroll_bottom);
    EXPECT_EQ(c.typed_ahead, facts.typed_ahead);
    for (const int fd : {input[0], input[1], output[0]}) {
      close(fd);
    }
  }
}

}  // namespace
}  // namespace zembrax
