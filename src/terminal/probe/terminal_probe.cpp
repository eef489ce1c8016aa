#include "terminal/probe/terminal_probe.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>
#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <string>
#include <string_view>

#include "console/control_keys.h"
#include "signals/retry_interrupted.h"
#include "terminal/keys/key_decoder.h"
#include "terminal/wire/terminal_answers.h"
#include "terminal/wire/vt_sequences.h"
#include "terminal/wire/write_all.h"

namespace zembrax {
namespace {

constexpr std::chrono::milliseconds kReportTimeout{500};
// Bounded: a terminal that floods us is taken as one that does not answer.
constexpr std::size_t kLongestAnswer = 256;

bool HasCursorReport(std::string_view answers) { return FindCursorReport(answers).has_value(); }

// True when the bytes end inside an escape sequence or a control string, as
// the key decoder reads them: an answer has begun and its rest is to come.
bool EndsInsideAnAnswer(std::string_view answers) {
  KeyDecoder decoder(kBackspace, false);
  decoder.Feed(answers);
  return decoder.Waiting();
}

bool HasCursorReportOrNoBegunAnswer(std::string_view answers) {
  return HasCursorReport(answers) || !EndsInsideAnAnswer(answers);
}

// Bytes from fd added to the answers until they are done, the deadline
// passes or the bound is reached.
void ReadUntil(int fd, std::string& answers, std::size_t bound,
               std::chrono::steady_clock::time_point deadline,
               bool (*done)(std::string_view answers)) {
  while (answers.size() < bound && !done(answers)) {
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
    const ssize_t count = RetryInterrupted(
        [&] { return read(fd, bytes.data(), std::min(bytes.size(), bound - answers.size())); });
    if (count < 0 && errno == EAGAIN) {
      continue;
    }
    if (count <= 0) {
      break;
    }
    answers.append(bytes.data(), static_cast<std::size_t>(count));
  }
}

// Bytes from fd added to the answers until a cursor report is among them,
// the time is up or the bound is reached; an answer begun by then is read
// to its end, within a bound: its rest read as keys would be typed.
void ReadAnswers(int fd, std::string& answers) {
  const std::size_t bound = answers.size() + kLongestAnswer;
  const auto deadline = std::chrono::steady_clock::now() + kReportTimeout;
  ReadUntil(fd, answers, bound, deadline, HasCursorReport);
  ReadUntil(fd, answers, bound, deadline + kRestOfAnswerTimeout, HasCursorReportOrNoBegunAnswer);
}

// Asks the questions, the cursor position last, and adds the answers that
// come within the wait. A terminal that took no question sends no answer
// worth waiting for: false then.
bool Ask(int answer_fd, int output_fd, std::string_view questions, std::string& answers) {
  std::string query(questions);
  query += vt::kCursorPositionQuery;
  if (!WriteAll(output_fd, query.data(), query.size())) {
    return false;
  }
  ReadAnswers(answer_fd, answers);
  return true;
}

// Takes the cursor report out of the answers into the facts; false when
// there is none.
bool TakePosition(std::string& answers, TerminalFacts& facts) {
  const auto report = FindCursorReport(answers);
  if (!report) {
    return false;
  }
  facts.cursor_row = std::clamp(report->row, 1, facts.rows);
  facts.cursor_column = std::clamp(report->column, 1, facts.columns);
  facts.position_told = true;
  answers.erase(report->begin, report->end - report->begin);
  return true;
}

// The settings questions that the device attributes among the answers
// (taken out of them) claim.
SettingsQuestions TakeClaim(std::string& answers) {
  const auto attributes = FindDeviceAttributes(answers);
  if (!attributes) {
    return SettingsQuestions::kNone;
  }
  answers.erase(attributes->begin, attributes->end - attributes->begin);
  if (attributes->service_class >= vt::kSettingsRequestsClass) {
    return SettingsQuestions::kAll;
  }
  return attributes->service_class == vt::kLinuxConsoleClass ? SettingsQuestions::kNone
                                                             : SettingsQuestions::kModes;
}

// The questions a request names itself, short of a claim.
SettingsQuestions QuestionsOf(SettingsRequest request) {
  switch (request) {
    case SettingsRequest::kModes:
      return SettingsQuestions::kModes;
    case SettingsRequest::kAll:
      return SettingsQuestions::kAll;
    case SettingsRequest::kNone:
    case SettingsRequest::kAsClaimed:
      break;
  }
  return SettingsQuestions::kNone;
}

// Takes the answers to the settings requests out of the answers into the facts.
void TakeSettings(std::string& answers, TerminalFacts& facts) {
  // Refused requests answer with an empty setting, which names neither:
  // every answer is taken out of the keys, and each tells what it can.
  while (const auto report = FindSettingReport(answers)) {
    if (const auto style = CursorStyleOf(report->setting)) {
      facts.cursor_style = style;
    }
    if (const auto region = ScrollRegionOf(report->setting)) {
      facts.modes.scroll_region = region;
    }
    answers.erase(report->begin, report->end - report->begin);
  }
  while (const auto report = FindModeReport(answers)) {
    if (report->mode == vt::kAutowrapMode) {
      facts.modes.autowrap = report->set;
    } else if (report->mode == vt::kCursorVisibleMode) {
      facts.modes.cursor_visible = report->set;
    }
    answers.erase(report->begin, report->end - report->begin);
  }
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

SettingsRequest AskAgain(SettingsQuestions questions) {
  switch (questions) {
    case SettingsQuestions::kModes:
      return SettingsRequest::kModes;
    case SettingsQuestions::kAll:
      return SettingsRequest::kAll;
    case SettingsQuestions::kNone:
      break;
  }
  return SettingsRequest::kNone;
}

TerminalFacts ProbeTerminal(int answer_fd, int output_fd, SettingsRequest request) {
  TerminalFacts facts;
  SetSize(output_fd, facts);
  facts.cursor_row = facts.rows;
  if (answer_fd < 0) {
    return facts;
  }
  std::string answers;
  SettingsQuestions settings = QuestionsOf(request);
  if (request == SettingsRequest::kAsClaimed) {
    // A first round, which the position ends, tells whether to ask more.
    if (!Ask(answer_fd, output_fd, vt::kDeviceAttributesQuery, answers) ||
        !TakePosition(answers, facts) ||
        (settings = TakeClaim(answers)) == SettingsQuestions::kNone) {
      facts.typed_ahead = std::move(answers);
      return facts;
    }
  }
  facts.asked = settings;
  std::string questions;
  if (settings == SettingsQuestions::kAll) {
    questions += vt::kCursorStyleQuery;
    questions += vt::kScrollRegionQuery;
  }
  if (settings != SettingsQuestions::kNone) {
    questions += vt::kAutowrapQuery;
    questions += vt::kCursorVisibleQuery;
  }
  if (!Ask(answer_fd, output_fd, questions, answers)) {
    facts.typed_ahead = std::move(answers);
    return facts;
  }
  TakePosition(answers, facts);
  TakeSettings(answers, facts);
  facts.typed_ahead = std::move(answers);
  return facts;
}

void AskScrollBottom(int answer_fd, int output_fd, TerminalFacts& facts) {
  if (facts.asked == SettingsQuestions::kNone || facts.modes.scroll_region) {
    return;
  }
  std::string answers;
  if (!Ask(answer_fd, output_fd, vt::kCursorDownToTheEnd, answers)) {
    return;
  }
  if (const auto report = FindCursorReport(answers)) {
    // A cursor that went up answered something else.
    if (report->row >= facts.cursor_row) {
      facts.scroll_bottom = std::min(report->row, facts.rows);
    }
    answers.erase(report->begin, report->end - report->begin);
  }
  facts.typed_ahead += answers;
  std::string back(vt::kCsi);
  back += std::to_string(facts.cursor_row) + ';' + std::to_string(facts.cursor_column);
  back += vt::kPositionFinal;
  WriteAll(output_fd, back.data(), back.size());
}

bool SizeChanged(int output_fd, const TerminalFacts& facts) {
  TerminalFacts now;
  SetSize(output_fd, now);
  return now.rows != facts.rows || now.columns != facts.columns;
}

}  // namespace zembrax
