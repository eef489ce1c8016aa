/*
 * Runs the probe over pipes instead of a terminal, once with a cursor report behind typed keys and
 * once with a key alone.
 */
#include "console/terminal_probe.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <string>
#include <vector>

namespace zembrax {
namespace {

// A "terminal" made of two pipes: the answer is in the input beforehand.
TerminalFacts ProbeWithAnswer(const std::string& answer, std::string& query) {
  int input[2];
  int output[2];
  EXPECT_EQ(0, pipe(input));
  EXPECT_EQ(0, pipe(output));
  EXPECT_EQ(static_cast<ssize_t>(answer.size()), write(input[1], answer.data(), answer.size()));
  TerminalFacts facts = ProbeTerminal(input[0], output[1]);
  // Closed first, so the read below meets end of file instead of blocking when no query was
  // written.
  close(output[1]);
  char bytes[64];
  const ssize_t count = read(output[0], bytes, sizeof bytes);
  query.assign(bytes, count > 0 ? static_cast<std::size_t>(count) : 0);
  for (const int fd : {input[0], input[1], output[0]}) {
    close(fd);
  }
  return facts;
}

TEST(ProbeTerminal, ReadsTheReportAndKeepsKeysTypedAhead) {
  std::string query;
  const TerminalFacts facts = ProbeWithAnswer("ab\x1b[7;3R", query);
  EXPECT_EQ("\x1b[6n", query);
  // A pipe has no window size, so the defaults of 25 by 80 hold and row 7, column 3 pass the clamp
  // unchanged.
  EXPECT_EQ(7, facts.cursor_row);
  EXPECT_EQ(3, facts.cursor_column);
  EXPECT_EQ("ab", facts.typed_ahead);
}

TEST(ProbeTerminal, NoAnswerMeansColumn1OfTheLastRow) {
  std::string query;
  // The input's write end is still open, so the probe waits out its time limit here.
  const TerminalFacts facts = ProbeWithAnswer("x", query);
  EXPECT_EQ(facts.rows, facts.cursor_row);
  EXPECT_EQ(1, facts.cursor_column);
  EXPECT_EQ("x", facts.typed_ahead);
}

}  // namespace
}  // namespace zembrax
