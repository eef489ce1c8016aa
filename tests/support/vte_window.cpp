/*
 * Controls a VTE terminal in a helper process by exchanging files in a temporary directory. The
 * constructor starts the helper on the private display and waits for its "ready" file; after that,
 * typing, resizing and reading the text each become one line passed to Request, which waits for
 * the answer. Only one request can be under way, because the file names are fixed. The terminal is
 * ended in the destructor's body, before the directory and the display it uses are destroyed.
 */
#include "support/vte_window.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

#include "support/child.h"
#include "support/poll.h"

namespace zembrax::testing {
namespace {

constexpr auto kPollInterval = std::chrono::milliseconds(20);
constexpr auto kTimeout = std::chrono::seconds(30);
// Debian's bindings are for Debian's own interpreter.
constexpr const char* kPython = "/usr/bin/python3";

// Polls until the file exists; false after the timeout.
bool WaitForPath(const std::string& path) {
  return PollUntil([&] { return access(path.c_str(), F_OK) == 0; }, kTimeout, kPollInterval);
}

}  // namespace

std::string VteWindow::Missing() {
  if (!OnPath("Xvfb")) {
    return "Xvfb is not installed";
  }
  // The bindings are checked by loading them in the same interpreter that later runs the terminal;
  // a nonzero status means that the import or a version request failed.
  pid_t check = StartProgram(
      {kPython, "-c",
       "import gi; gi.require_version('Gtk', '3.0'); gi.require_version('Vte', '2.91')"},
      -1);
  if (WaitForChild(check) != 0) {
    return std::string(kPython) + " has no VTE bindings (python3-gi, gir1.2-vte-2.91)";
  }
  return "";
}

VteWindow::VteWindow(int columns, int rows, const std::string& command) {
  // Without a display XDisplay has already recorded the failure. started_ stays false, so later
  // requests return "" at once instead of waiting for a timeout.
  if (display_.name().empty()) {
    return;
  }
  terminal_ = StartProgram({kPython, ZEMBRAX_VTE_WINDOW, work_.path(), std::to_string(columns),
                            std::to_string(rows), command},
                           -1, display_.name());
  started_ = WaitForPath(work_ / "ready");
  EXPECT_TRUE(started_) << "the VTE terminal did not start on display " << display_.name();
}

std::string VteWindow::Request(const std::string& line) const {
  if (!started_) {
    return "";
  }
  // The line is written under another name and renamed, so the helper cannot pick up a
  // half-written request.
  work_.Write("request.part", line + "\n");
  std::rename((work_ / "request.part").c_str(), (work_ / "request").c_str());
  if (!WaitForPath(work_ / "answer")) {
    ADD_FAILURE() << "the VTE terminal did not answer " << line;
    return "";
  }
  std::string answer = work_.Read("answer");
  // The answer is removed before the next request, which would otherwise take it for its own.
  unlink((work_ / "answer").c_str());
  // The request is done when its file is gone.
  PollUntil([&] { return !work_.Exists("request"); }, kTimeout, kPollInterval);
  return answer;
}

void VteWindow::SendText(const std::string& text) const { Request("keys " + text); }

void VteWindow::SendTextAndResize(const std::string& text, int columns, int rows) const {
  // The text comes last because it may hold spaces, as in "keys-resize 100 30 ls -l".
  Request("keys-resize " + std::to_string(columns) + " " + std::to_string(rows) + " " + text);
}

void VteWindow::Resize(int columns, int rows) const {
  Request("resize " + std::to_string(columns) + " " + std::to_string(rows));
}

ScreenLines VteWindow::Text() const {
  std::istringstream text(Request("text"));
  ScreenLines lines;
  for (std::string line; std::getline(text, line);) {
    lines.push_back(line.substr(0, line.find_last_not_of(' ') + 1));
  }
  while (!lines.empty() && lines.back().empty()) {
    lines.pop_back();
  }
  return lines;
}

bool VteWindow::WaitFor(const std::function<bool(const ScreenLines&)>& ready,
                        std::chrono::milliseconds timeout) const {
  // Each look at the text is a full exchange of request and answer with the helper.
  return PollUntil([&] { return ready(Text()); }, timeout, kPollInterval);
}

}  // namespace zembrax::testing
