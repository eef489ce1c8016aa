#include "support/kitty_window.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <thread>

#include "support/child.h"

namespace zembrax::testing {
namespace {

constexpr auto kPollInterval = std::chrono::milliseconds(50);
constexpr auto kStartTimeout = std::chrono::seconds(30);

bool OnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::istringstream folders(path == nullptr ? "" : path);
  for (std::string folder; std::getline(folders, folder, ':');) {
    folder += '/';
    folder += program;
    if (folder.size() > program.size() + 1 && access(folder.c_str(), X_OK) == 0) {
      return true;
    }
  }
  return false;
}

// Starts argv with its standard input and error on /dev/null and its
// standard output on output (or /dev/null), and DISPLAY set when given.
pid_t Start(const std::vector<std::string>& arguments, int output, const std::string& display) {
  const pid_t child = ForkChild();
  if (child == 0) {
    const int null = open("/dev/null", O_RDWR);
    dup2(null, STDIN_FILENO);
    dup2(output >= 0 ? output : null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    if (!display.empty()) {
      setenv("DISPLAY", display.c_str(), 1);
    }
    // No graphics card under Xvfb: kitty draws with Mesa's software renderer.
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    setenv("LANG", "C.UTF-8", 1);
    unsetenv("LC_ALL");
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    for (const auto& argument : arguments) {
      argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  return child;
}

// Reads what fd gives until a line end or the deadline.
std::string ReadLine(int fd, std::chrono::steady_clock::time_point deadline) {
  std::string line;
  while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
    struct pollfd ready {
      fd, POLLIN, 0
    };
    if (poll(&ready, 1, 100) <= 0) {
      continue;
    }
    char bytes[64];
    const ssize_t count = read(fd, bytes, sizeof bytes);
    if (count <= 0) {
      break;
    }
    line.append(bytes, static_cast<std::size_t>(count));
  }
  return line.substr(0, line.find('\n'));
}

void End(pid_t& pid) {
  if (pid > 0) {
    kill(pid, SIGTERM);
    WaitForChild(pid);
    pid = -1;
  }
}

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
  const auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
  // The server picks a free display and writes its number on the pipe.
  int from_server[2];
  if (pipe(from_server) != 0) {
    ADD_FAILURE() << "no pipe";
    return;
  }
  server_ = Start({"Xvfb", "-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "1600x1200x24"},
                  from_server[1], "");
  close(from_server[1]);
  const std::string display = ReadLine(from_server[0], deadline);
  close(from_server[0]);
  if (display.empty()) {
    ADD_FAILURE() << "Xvfb did not start";
    return;
  }
  terminal_ = Start({"kitty",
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
                    -1, ":" + display);
  while (!(started_ = !Remote({"ls"}).empty()) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(kPollInterval);
  }
  EXPECT_TRUE(started_) << "kitty did not start on display :" << display;
}

KittyWindow::~KittyWindow() {
  End(terminal_);
  End(server_);
}

std::string KittyWindow::Remote(const std::vector<std::string>& arguments) const {
  int from_child[2];
  if (pipe(from_child) != 0) {
    return "";
  }
  std::vector<std::string> full = {"kitty", "@", "--to", "unix:" + socket_};
  full.insert(full.end(), arguments.begin(), arguments.end());
  const pid_t child = Start(full, from_child[1], "");
  close(from_child[1]);
  std::string output;
  char buffer[4096];
  ssize_t count = 0;
  while ((count = read(from_child[0], buffer, sizeof buffer)) > 0) {
    output.append(buffer, static_cast<std::size_t>(count));
  }
  close(from_child[0]);
  return WaitForChild(child) == 0 ? output : "";
}

void KittyWindow::SendText(const std::string& text) const { Remote({"send-text", "--", text}); }

ScreenLines KittyWindow::Text() const {
  std::istringstream text(Remote({"get-text", "--extent", "all"}));
  ScreenLines lines;
  for (std::string line; std::getline(text, line);) {
    lines.push_back(line);
  }
  while (!lines.empty() && lines.back().find_first_not_of(' ') == std::string::npos) {
    lines.pop_back();
  }
  return lines;
}

bool KittyWindow::Resize(int columns, int rows) const {
  Remote({"resize-os-window", "--unit", "cells", "--width", std::to_string(columns), "--height",
          std::to_string(rows)});
  const std::string wide = "\"columns\": " + std::to_string(columns) + ",";
  const std::string high = "\"lines\": " + std::to_string(rows) + ",";
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  for (std::string listing = Remote({"ls"});
       listing.find(wide) == std::string::npos || listing.find(high) == std::string::npos;
       listing = Remote({"ls"})) {
    if (std::chrono::steady_clock::now() >= deadline) {
      return false;
    }
    std::this_thread::sleep_for(kPollInterval);
  }
  return true;
}

bool KittyWindow::WaitFor(const std::function<bool(const ScreenLines&)>& ready,
                          std::chrono::milliseconds timeout) const {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!ready(Text())) {
    if (std::chrono::steady_clock::now() >= deadline) {
      return false;
    }
    std::this_thread::sleep_for(kPollInterval);
  }
  return true;
}

}  // namespace zembrax::testing
