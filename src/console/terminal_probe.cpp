/*
 * Reads the window size with an ioctl, then writes a cursor query and collects input until a
 * report turns up, the half-second deadline passes or 256 bytes have come. A step that fails
 * leaves the defaults or the last row in place, so the caller gets usable facts either way. Input
 * that is not part of the report is handed back in typed_ahead.
 */
#include "console/terminal_probe.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>
#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>

#include "console/cursor_report.h"

namespace zembrax {
namespace {

constexpr std::string_view kCursorQuery = "\x1b[6n";
constexpr std::chrono::milliseconds kReportTimeout{500};
// Bounded: a terminal that floods us is taken as one that does not answer.
constexpr std::size_t kLongestAnswer = 256;

}  // namespace

TerminalFacts ProbeTerminal(int input_fd, int output_fd) {
  TerminalFacts facts;
  struct winsize size {};
  if (ioctl(output_fd, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    facts.rows = size.ws_row;
    facts.columns = size.ws_col;
  }
  // Set before the query, so the early exits already carry the last row: 40 for a 40-row window,
  // not the default 25.
  facts.cursor_row = facts.rows;
  if (write(output_fd, kCursorQuery.data(), kCursorQuery.size()) !=
      static_cast<ssize_t>(kCursorQuery.size())) {
    return facts;
  }
  std::string answer;
  const auto deadline = std::chrono::steady_clock::now() + kReportTimeout;
  while (answer.size() < kLongestAnswer) {
    // Worked out afresh in each round, so interrupted polls and partial reads cannot stretch the
    // wait.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      break;
    }
    struct pollfd ready {
      input_fd, POLLIN, 0
    };
    const int polled = poll(&ready, 1, static_cast<int>(left.count()));
    if (polled < 0 && errno == EINTR) {
      continue;
    }
    if (polled <= 0) {
      break;
    }
    std::array<char, kLongestAnswer> bytes{};
    const ssize_t count =
        read(input_fd, bytes.data(), std::min(bytes.size(), kLongestAnswer - answer.size()));
    if (count <= 0) {
      break;
    }
    answer.append(bytes.data(), static_cast<std::size_t>(count));
    if (const auto report = FindCursorReport(answer)) {
      // clamp needs bounds that do not cross; the size check above keeps both upper bounds at 1 or
      // more.
      facts.cursor_row = std::clamp(report->row, 1, facts.rows);
      facts.cursor_column = std::clamp(report->column, 1, facts.columns);
      answer.erase(report->begin, report->end - report->begin);
      facts.typed_ahead = answer;
      return facts;
    }
  }
  facts.typed_ahead = answer;
  return facts;
}

}  // namespace zembrax
