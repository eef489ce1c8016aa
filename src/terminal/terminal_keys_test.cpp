#include "terminal/terminal_keys.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <string>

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

}  // namespace
}  // namespace zembrax
