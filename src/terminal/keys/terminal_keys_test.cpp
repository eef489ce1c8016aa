#include "terminal/keys/terminal_keys.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace zembrax {
namespace {

// A burst of mouse reports longer than one read of the terminal: the
// decoder sees the bytes that wait as one, so no report is cut at a read's
// end and typed.
TEST(TerminalKeys, MouseReportsLongerThanOneReadTypeNothing) {
  int keys[2];
  ASSERT_EQ(0, pipe(keys));
  std::string bytes;
  for (int report = 0; report < 100; ++report) {
    bytes += "\x1b[M@";  // a drag with the first button held
    bytes += static_cast<char>(' ' + 1 + report % 80);
    bytes += '!';
  }
  bytes += 'z';
  ASSERT_EQ(static_cast<ssize_t>(bytes.size()), write(keys[1], bytes.data(), bytes.size()));
  TerminalKeys terminal(keys[0], 127, true);
  EXPECT_EQ("z", terminal.PollKey());
  EXPECT_EQ("", terminal.PollKey());
  close(keys[0]);
  close(keys[1]);
}

// A late answer to a start-up question, in two parts with a gap longer than
// a lone ESC's delay: the rest ends the answer instead of being typed.
TEST(TerminalKeys, ALateAnswerInPiecesTypesNothing) {
  int keys[2];
  ASSERT_EQ(0, pipe(keys));
  const std::string first = "\x1b[?64";
  const std::string rest = ";1;2;6;22cz";
  ASSERT_EQ(static_cast<ssize_t>(first.size()), write(keys[1], first.data(), first.size()));
  TerminalKeys terminal(keys[0], 127, true);
  const auto start = std::chrono::steady_clock::now();
  std::thread late([&] {
    std::this_thread::sleep_until(start + 3 * kEscDelay);
    EXPECT_EQ(static_cast<ssize_t>(rest.size()), write(keys[1], rest.data(), rest.size()));
  });
  std::vector<std::string> typed;
  while (typed.empty()) {
    terminal.WaitForKey();
    if (std::string key = terminal.PollKey(); !key.empty()) {
      typed.push_back(key);
    }
  }
  late.join();
  EXPECT_EQ(std::vector<std::string>{"z"}, typed);
  close(keys[0]);
  close(keys[1]);
}

}  // namespace
}  // namespace zembrax
