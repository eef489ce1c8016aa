/*
 * Runs kitty on a display of its own and drives it from outside. Each request is a separate "kitty
 * @" process that talks to the terminal through a socket in the temporary directory, its answer
 * read from a pipe. The terminal acts in its own time, so starting, resizing and waiting for text
 * all poll with fresh requests until the wanted state shows.
 */
#include "support/kitty_window.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <sstream>

#include "support/child.h"
#include "support/poll.h"
#include "support/x_display.h"

namespace zembrax::testing {
namespace {

constexpr auto kPollInterval = std::chrono::milliseconds(50);
constexpr auto kStartTimeout = std::chrono::seconds(30);

}  // namespace

std::string KittyWindow::Missing() {
  for (const char* program : {"Xvfb", "kitty"}) {
    if (!OnPath(program)) {
      return std::string(program) + " is not installed";
    }
  }
  return "";
}

KittyWindow::KittyWindow(int columns, int rows, const std::string& directory,
                         const std::string& command)
    : socket_(work_ / "kitty.sock") {
  // Without a display no terminal is started, and started_ stays false.
  if (display_.name().empty()) {
    return;
  }
  terminal_ = StartProgram({"kitty",
                            "--config",
                            "NONE",
                            "-o",
                            "allow_remote_control=yes",
                            "-o",
                            "remember_window_size=no",
                            "-o",
                            "initial_window_width=" + std::to_string(columns) + "c",
                            "-o",
                            "initial_window_height=" + std::to_string(rows) + "c",
                            "-o",
                            "scrollback_lines=2000",
                            "--listen-on",
                            "unix:" + socket_,
                            "--directory",
                            directory,
                            "sh",
                            "-c",
                            command},
                           -1, display_.name());
  // Remote gives "" until the terminal listens on its socket, so the first listing shows that it
  // is ready.
  started_ = PollUntil([&] { return !Remote({"ls"}).empty(); }, kStartTimeout, kPollInterval);
  EXPECT_TRUE(started_) << "kitty did not start on display " << display_.name();
}

// Runs before the members are destroyed, so the terminal is ended while its display and the
// socket's directory still exist.
KittyWindow::~KittyWindow() { EndProgram(terminal_); }

// A request that fails gives "", the same as one that succeeds without output.
std::string KittyWindow::Remote(const std::vector<std::string>& arguments) const {
  int from_child[2];
  if (pipe(from_child) != 0) {
    return "";
  }
  std::vector<std::string> full = {"kitty", "@", "--to", "unix:" + socket_};
  full.insert(full.end(), arguments.begin(), arguments.end());
  const pid_t child = StartProgram(full, from_child[1]);
  // While this process holds a write end, the pipe has no end and the read below would not return.
  close(from_child[1]);
  // Reading comes before waiting, as a child with more output than the pipe holds would block and
  // never exit.
  const std::string output = ReadToEnd(from_child[0]);
  close(from_child[0]);
  return WaitForChild(child) == 0 ? output : "";
}

// The "--" ends the options, so text that starts with a dash is still typed.
void KittyWindow::SendText(const std::string& text) const { Remote({"send-text", "--", text}); }

ScreenLines KittyWindow::Text() const {
  std::istringstream text(Remote({"get-text", "--extent", "all"}));
  ScreenLines lines;
  for (std::string line; std::getline(text, line);) {
    lines.push_back(line);
  }
  // Only rows at the end go; blank rows between others stay, so row positions hold.
  while (!lines.empty() && lines.back().find_first_not_of(' ') == std::string::npos) {
    lines.pop_back();
  }
  return lines;
}

bool KittyWindow::Resize(int columns, int rows) const {
  Remote({"resize-os-window", "--unit", "cells", "--width", std::to_string(columns), "--height",
          std::to_string(rows)});
  // The comma closes the number, so waiting for 80 columns does not accept 800.
  const std::string wide = "\"columns\": " + std::to_string(columns) + ",";
  const std::string high = "\"lines\": " + std::to_string(rows) + ",";
  return PollUntil(
      [&] {
        // Both sizes are looked for in one listing, so a state between two sizes is not pieced
        // together from two.
        const std::string listing = Remote({"ls"});
        return listing.find(wide) != std::string::npos && listing.find(high) != std::string::npos;
      },
      std::chrono::seconds(10), kPollInterval);
}

bool KittyWindow::WaitFor(const std::function<bool(const ScreenLines&)>& ready,
                          std::chrono::milliseconds timeout) const {
  return PollUntil([&] { return ready(Text()); }, timeout, kPollInterval);
}

}  // namespace zembrax::testing
