#include "terminal/terminal_probe.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>
#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <string_view>

#include "terminal/terminal_answers.h"
#include "terminal/vt_sequences.h"
#include "terminal/write_all.h"

namespace zembrax {
namespace {

constexpr std::chrono::milliseconds kReportTimeout{500};
// Bounded: a terminal that floods us is taken as one that does not answer.
constexpr std::size_t kLongestAnswer = 256;

// Bytes from fd until the cursor report is among them, the time is up or
// the bound is reached.
std::string ReadAnswers(int fd) {
  std::string answer;
  const auto deadline = std::chrono::steady_clock::now() + kReportTimeout;
  while (answer.size() < kLongestAnswer && !FindCursorReport(answer)) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      break;
    }
    struct pollfd ready {
      fd, POLLIN, 0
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
        read(fd, bytes.data(), std::min(bytes.size(), kLongestAnswer - answer.size()));
    if (count < 0 && (errno == EINTR || errno == EAGAIN)) {
      continue;
    }
    if (count <= 0) {
      break;
    }
    answer.append(bytes.data(), static_cast<std::size_t>(count));
  }
  return answer;
}

// The terminal's size, where it tells one; 0 rows or columns tell none.
void SetSize(int output_fd, TerminalFacts& facts) {
  struct winsize size {};
  if (ioctl(output_fd, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    facts.rows = size.ws_row;
    facts.columns = size.ws_col;
  }
}

}  // namespace

TerminalFacts ProbeTerminal(int answer_fd, int output_fd, bool ask_settings) {
  TerminalFacts facts;
  SetSize(output_fd, facts);
  facts.cursor_row = facts.rows;
  if (answer_fd < 0) {
    return facts;
  }
  std::string query;
  if (ask_settings) {
    for (const std::string_view question : {vt::kCursorStyleQuery, vt::kScrollRegionQuery,
                                            vt::kAutowrapQuery, vt::kCursorVisibleQuery}) {
      query += question;
    }
  }
  // Asked last: its answer comes after the others, so one wait serves all.
  query += vt::kCursorPositionQuery;
  // A terminal that took no question sends no answer worth waiting for.
  if (!WriteAll(output_fd, query.data(), query.size())) {
    return facts;
  }
  std::string answer = ReadAnswers(answer_fd);
  if (const auto report = FindCursorReport(answer)) {
    facts.cursor_row = std::clamp(report->row, 1, facts.rows);
    facts.cursor_column = std::clamp(report->column, 1, facts.columns);
    answer.erase(report->begin, report->end - report->begin);
  }
  // Refused requests answer with an empty setting, which names neither:
  // every answer is taken out of the keys, and each tells what it can.
  while (const auto report = FindSettingReport(answer)) {
    if (const auto style = CursorStyleOf(report->setting)) {
      facts.cursor_style = style;
    }
    if (const auto region = ScrollRegionOf(report->setting)) {
      facts.modes.scroll_region = region;
    }
    answer.erase(report->begin, report->end - report->begin);
  }
  while (const auto report = FindModeReport(answer)) {
    if (report->mode == vt::kAutowrapMode) {
      facts.modes.autowrap = report->set;
    } else if (report->mode == vt::kCursorVisibleMode) {
      facts.modes.cursor_visible = report->set;
    }
    answer.erase(report->begin, report->end - report->begin);
  }
  facts.typed_ahead = std::move(answer);
  return facts;
}

bool SizeChanged(int output_fd, const TerminalFacts& facts) {
  TerminalFacts now;
  SetSize(output_fd, now);
  return now.rows != facts.rows || now.columns != facts.columns;
}

}  // namespace zembrax
