// The line a failed run writes to standard error for a script that does not
// see the screen: once, only when the screen is no terminal and standard
// error is a file of its own, and never after a success.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/child.h"
#include "support/temp_dir.h"
#include "support/tmux.h"

namespace zembrax {
namespace {

using testing::TempDir;

// A greeting program of 25 bytes: mov ah,9 / mov dx,010Ch / int 21h /
// mov ax,4C00h / int 21h, then its text.
const std::string kProg25("\xB4\x09\xBA\x0C\x01\xCD\x21\xB8\x00\x4C\xCD\x21Hi there!!\r\n$", 25);

// Where a run's standard output goes.
enum class Screen {
  kFile,      // a file of its own
  kDevFull,   // a device that takes no byte
  kClosed,    // no descriptor at all
  kStderrToo  // the same file as standard error
};

struct Streams {
  int exit_code;
  std::string error;  // what standard error received
};

// Runs the program in dir on the arguments, standard input read from typed
// or closed; standard error goes to a file of its own unless the screen
// shares it.
Streams RunWith(const TempDir& dir, const std::vector<std::string>& arguments,
                const std::string& typed, Screen screen, bool input_closed) {
  const TempDir streams;
  streams.Write("typed", typed);
  const std::string error_path = streams / "error";
  const std::string screen_path = screen == Screen::kDevFull ? "/dev/full" : streams / "screen";
  std::vector<char*> argv{const_cast<char*>(ZEMBRAX_BINARY)};
  for (const std::string& argument : arguments) {
    argv.push_back(const_cast<char*>(argument.c_str()));
  }
  argv.push_back(nullptr);
  const int exit_code = testing::RunInChild([&] {
    const int input = open((streams / "typed").c_str(), O_RDONLY);
    const int output = open(screen_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int error = screen == Screen::kStderrToo
                          ? output
                          : open(error_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (input < 0 || output < 0 || error < 0 || dup2(input, STDIN_FILENO) < 0 ||
        dup2(output, STDOUT_FILENO) < 0 || dup2(error, STDERR_FILENO) < 0 ||
        chdir(dir.path().c_str()) != 0) {
      return 125;
    }
    if (screen == Screen::kClosed) {
      close(STDOUT_FILENO);
    }
    if (input_closed) {
      close(STDIN_FILENO);
    }
    execv(ZEMBRAX_BINARY, argv.data());
    return 126;
  });
  return {exit_code, streams.Exists("error") ? streams.Read("error") : ""};
}

TEST(FailureLine, SaysWhyARunFailedOnceAndNothingAfterASuccess) {
  const struct {
    const char* what;
    std::vector<std::string> arguments;
    std::string typed;
    Screen screen;
    int exit_code;
    std::string error;
    bool input_closed = false;
  } cases[] = {
      {"a conversion", {"prog"}, "", Screen::kFile, 0, ""},
      {"the help screen", {"/?"}, "", Screen::kFile, 0, ""},
      {"--version", {"--version"}, "", Screen::kFile, 0, ""},
      {"an input not found",
       {"nosuch", "out.bas"},
       "",
       Screen::kFile,
       1,
       "zembrax: .COM File not found !\n"},
      {"an empty answer at the first prompt",
       {},
       "\n",
       Screen::kFile,
       1,
       "zembrax: no .COM file !\n"},
      {"an output refused",
       {"prog", "nodir\\out.bas"},
       "",
       Screen::kFile,
       1,
       "zembrax: incorrect .BAS file !\n"},
      {"a failure with its ecode",
       {"prog", "prog.com"},
       "",
       Screen::kFile,
       1,
       "zembrax: error in .BAS file ! ecode: 55\n"},
      {"the input ended at a prompt",
       {},
       "prog\n",
       Screen::kFile,
       1,
       "zembrax: the input ended at a prompt\n"},
      {"a conversion whose screen could not be written",
       {"prog"},
       "",
       Screen::kDevFull,
       1,
       "zembrax: the screen could not be written\n"},
      {"a failure whose screen could not be written either",
       {"nosuch"},
       "",
       Screen::kDevFull,
       1,
       "zembrax: .COM File not found !\n"},
      {"--version that could not be written",
       {"--version"},
       "",
       Screen::kDevFull,
       1,
       "zembrax: standard output could not be written\n"},
      {"a conversion with standard output closed",
       {"prog"},
       "",
       Screen::kClosed,
       1,
       "zembrax: the screen could not be written: standard output is closed\n"},
      {"a failure with standard output closed",
       {"nosuch"},
       "",
       Screen::kClosed,
       1,
       "zembrax: .COM File not found !\n"},
      {"a conversion with standard input closed alone", {"prog"}, "", Screen::kFile, 0, "", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.screen == Screen::kDevFull && access("/dev/full", W_OK) != 0) {
      GTEST_SKIP() << "this machine has no /dev/full to fail the screen's writes";
    }
    TempDir dir;
    dir.Write("PROG.COM", kProg25);
    const Streams run = RunWith(dir, c.arguments, c.typed, c.screen, c.input_closed);
    EXPECT_EQ(c.exit_code, run.exit_code);
    EXPECT_EQ(c.error, run.error);
  }
}

// Standard output and standard error into one log: the screen's transcript
// holds the message already, so it is not there twice.
TEST(FailureLine, IsLeftOutWhenStandardErrorIsTheScreensFile) {
  TempDir dir;
  const TempDir streams;
  const int exit_code = testing::RunInChild([&] {
    const int log = open((streams / "log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int nothing = open("/dev/null", O_RDONLY);
    if (log < 0 || nothing < 0 || dup2(nothing, STDIN_FILENO) < 0 || dup2(log, STDOUT_FILENO) < 0 ||
        dup2(log, STDERR_FILENO) < 0 || chdir(dir.path().c_str()) != 0) {
      return 125;
    }
    execl(ZEMBRAX_BINARY, ZEMBRAX_BINARY, "nosuch", nullptr);
    return 126;
  });
  EXPECT_EQ(1, exit_code);
  const std::string log = streams.Read("log");
  EXPECT_TRUE(log.ends_with("\n.COM File not found !\n")) << log;
  EXPECT_EQ(std::string::npos, log.find("zembrax:")) << log;
}

// Whoever watches the screen has read the message there.
TEST(FailureLine, IsLeftOutWhenTheScreenIsATerminal) {
  TempDir dir;
  testing::TmuxSession tmux(80, 25, dir.path(),
                            testing::ShellQuoted(ZEMBRAX_BINARY) + " nosuch 2>error");
  ASSERT_EQ(1, tmux.WaitForExit());
  EXPECT_TRUE(testing::ShowsRow(tmux.Screen(), ".COM File not found !"));
  EXPECT_EQ("", dir.Read("error"));
}

}  // namespace
}  // namespace zembrax
