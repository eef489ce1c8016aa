/*
 * Runs a private tmux server through the tmux client, one child process for each operation, and
 * turns what the client prints into rows, states or statuses. The constructor starts a detached
 * session whose shell runs the command, records its exit status in a file and then sleeps, so the
 * pane can still be captured after the command has ended. Keys and captures go through Tmux, which
 * adds the socket name that picks this server. The two waits poll, one the captured screen and the
 * other the status file. The destructor kills the server before the temporary directory goes.
 */
#include "support/tmux.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>
#include <algorithm>
#include <sstream>
#include <thread>

#include "support/child.h"

namespace zembrax::testing {
namespace {

constexpr auto kPollInterval = std::chrono::milliseconds(20);

// A status of -1 marks a command that was not started because the pipe or the fork failed.
struct CommandResult {
  int status = -1;
  std::string output;
};

// Runs tmux with the arguments in a UTF-8 locale; standard error is dropped.
CommandResult RunTmux(const std::vector<std::string>& arguments) {
  int from_child[2];
  if (pipe(from_child) != 0) {
    return {};
  }
  const pid_t child = ForkChild();
  if (child < 0) {
    close(from_child[0]);
    close(from_child[1]);
    return {};
  }
  if (child == 0) {
    dup2(from_child[1], STDOUT_FILENO);
    const int null = open("/dev/null", O_RDWR);
    dup2(null, STDIN_FILENO);
    dup2(null, STDERR_FILENO);
    close(from_child[0]);
    close(from_child[1]);
    setenv("LANG", "C.UTF-8", 1);
    setenv("LC_ALL", "C.UTF-8", 1);
    std::vector<char*> argv;
    static char tmux[] = "tmux";
    argv.push_back(tmux);
    for (const auto& argument : arguments) {
      // The pointers refer to the caller's strings, which stay alive until execvp replaces the
      // process image.
      argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    execvp("tmux", argv.data());
    // _exit leaves out the exit handlers and the stdio buffers copied from the test process, which
    // would otherwise run or be flushed twice.
    _exit(127);
  }
  // A pipe reports its end only when every write end is closed, so the parent drops its own before
  // reading. The output is read before the wait because a child facing a full pipe would block and
  // not exit.
  close(from_child[1]);
  CommandResult result;
  result.output = ReadToEnd(from_child[0]);
  close(from_child[0]);
  result.status = WaitForChild(child);
  return result;
}

enum class Blanks { kRemoved, kKept };

// The captured rows, trailing blanks removed unless kept.
ScreenLines Lines(const std::string& captured, Blanks blanks = Blanks::kRemoved) {
  std::istringstream text(captured);
  ScreenLines lines;
  for (std::string line; std::getline(text, line);) {
    // On a row of blanks find_last_not_of gives npos, and npos + 1 wraps to 0, so the row becomes
    // empty. For "ab  " it gives 1, and two characters stay.
    lines.push_back(blanks == Blanks::kKept ? line
                                            : line.substr(0, line.find_last_not_of(' ') + 1));
  }
  return lines;
}

// Blank rows between written ones stay, so row numbers keep their meaning: "a", "", "b", "", ""
// becomes "a", "", "b".
ScreenLines WithoutBlankRowsAtTheEnd(ScreenLines lines) {
  while (!lines.empty() && lines.back().empty()) {
    lines.pop_back();
  }
  return lines;
}

}  // namespace

// A single quote cannot stand inside single quotes, so each one closes the word, adds an escaped
// quote and opens it again: it's becomes 'it'\''s'.
std::string ShellQuoted(const std::string& text) {
  std::string quoted = "'";
  for (const char c : text) {
    quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  }
  return quoted + "'";
}

TmuxSession::TmuxSession(int columns, int rows, const std::string& directory,
                         const std::string& command) {
  // The temporary folder's unique name also names the private server.
  socket_ = work_.path().substr(work_.path().rfind('/') + 1);
  config_ = work_ / "tmux.conf";
  // The shell writes the status under this name with ".part" added and then moves it into place,
  // so WaitForExit cannot find the file before its content is complete.
  status_file_ = work_ / "exit-status";
  work_.Write("tmux.conf", "set -g status off\nset -sg escape-time 0\n");
  // The shell records how the command ended and keeps the pane open untouched.
  const std::string wrapped = command + "; echo $? > " + ShellQuoted(status_file_ + ".part") +
                              "; mv " + ShellQuoted(status_file_ + ".part") + " " +
                              ShellQuoted(status_file_) + "; exec sleep 100000";
  // The server reads the configuration file as it starts, so the file has to be written before
  // this call. The session is detached, so it needs no terminal of the test's own and takes its
  // size from -x and -y.
  const CommandResult started =
      RunTmux({"-u", "-L", socket_, "-f", config_, "new-session", "-d", "-x",
               std::to_string(columns), "-y", std::to_string(rows), "-c", directory,
               "env LANG=C.UTF-8 LC_ALL= sh -c " + ShellQuoted(wrapped)});
  EXPECT_EQ(0, started.status) << "tmux did not start";
}

TmuxSession::~TmuxSession() { RunTmux({"-L", socket_, "kill-server"}); }

std::string TmuxSession::Tmux(const std::vector<std::string>& arguments) const {
  std::vector<std::string> full = {"-u", "-L", socket_};
  full.insert(full.end(), arguments.begin(), arguments.end());
  return RunTmux(full).output;
}

void TmuxSession::SendKeys(const std::vector<std::string>& keys) const {
  std::vector<std::string> arguments = {"send-keys", "-t", "0"};
  arguments.insert(arguments.end(), keys.begin(), keys.end());
  Tmux(arguments);
}

void TmuxSession::SendText(const std::string& text) const {
  // With -l tmux does not look up key names, so "Enter" is typed as five letters.
  Tmux({"send-keys", "-t", "0", "-l", text});
}

ScreenLines TmuxSession::Screen() const { return Lines(Tmux({"capture-pane", "-p", "-t", "0"})); }

ScreenLines TmuxSession::WholePane() const {
  return WithoutBlankRowsAtTheEnd(Lines(Tmux({"capture-pane", "-p", "-S", "-", "-t", "0"})));
}

ScreenLines TmuxSession::WrittenPane() const {
  return WithoutBlankRowsAtTheEnd(
      Lines(Tmux({"capture-pane", "-p", "-N", "-S", "-", "-t", "0"}), Blanks::kKept));
}

// When tmux prints nothing, the extractions fail and leave the defaults: -1 for the positions and
// false for both flags.
PaneState TmuxSession::State() const {
  const std::string format =
      "#{cursor_x} #{cursor_y} #{cursor_flag} #{wrap_flag} #{scroll_region_upper} "
      "#{scroll_region_lower}";
  std::istringstream text(Tmux({"display-message", "-p", "-t", "0", format}));
  PaneState state;
  int visible = 0;
  int wrap = 0;
  text >> state.cursor_x >> state.cursor_y >> visible >> wrap >> state.scroll_upper >>
      state.scroll_lower;
  state.cursor_visible = visible == 1;
  state.autowrap = wrap == 1;
  return state;
}

bool TmuxSession::WaitFor(const std::function<bool(const ScreenLines&)>& ready,
                          std::chrono::milliseconds timeout) const {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (true) {
    // The screen is captured before the deadline is checked, so ready gets at least one look even
    // with a timeout of zero.
    last_screen_ = Screen();
    if (ready(last_screen_)) {
      return true;
    }
    if (std::chrono::steady_clock::now() > deadline) {
      return false;
    }
    std::this_thread::sleep_for(kPollInterval);
  }
}

std::optional<int> TmuxSession::WaitForExit(std::chrono::milliseconds timeout) const {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!work_.Exists("exit-status")) {
    if (std::chrono::steady_clock::now() > deadline) {
      return std::nullopt;
    }
    std::this_thread::sleep_for(kPollInterval);
  }
  return std::stoi(work_.Read("exit-status"));
}

bool ShowsRow(const ScreenLines& lines, const std::string& text) {
  return std::find(lines.begin(), lines.end(), text) != lines.end();
}

bool RowReads(const ScreenLines& lines, int row, const std::string& text) {
  // The size is compared first, so a row below the last captured one is simply false. Rows count
  // from 1: row 1 is lines[0].
  return static_cast<int>(lines.size()) >= row && lines[static_cast<std::size_t>(row - 1)] == text;
}

std::string LastLine(const ScreenLines& lines) {
  const auto last = std::find_if(lines.rbegin(), lines.rend(),
                                 [](const std::string& line) { return !line.empty(); });
  return last == lines.rend() ? "" : *last;
}

std::string Show(const ScreenLines& lines) {
  std::string text;
  for (const auto& line : lines) {
    text += line + "\n";
  }
  return text;
}

}  // namespace zembrax::testing
