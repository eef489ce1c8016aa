// The prompts answered through a standard input that the caller left
// non-blocking: reads then fail with EAGAIN until the keys come, which must
// mean "wait", not "end of input".
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>
#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "support/child.h"
#include "support/cpu_time.h"
#include "support/example_program.h"
#include "support/temp_dir.h"

namespace zembrax::testing {
namespace {

// The converter started without arguments in a directory, its standard input
// a non-blocking pipe that the test types into, its output read back.
class NonBlockingInputRun {
 public:
  explicit NonBlockingInputRun(const TempDir& dir) {
    int keys[2];
    int output[2];
    if (pipe(keys) != 0 || pipe(output) != 0) {
      ADD_FAILURE() << "no pipes";
      return;
    }
    fcntl(keys[0], F_SETFL, fcntl(keys[0], F_GETFL) | O_NONBLOCK);
    child_ = ForkChild();
    if (child_ == 0) {
      dup2(keys[0], STDIN_FILENO);
      dup2(output[1], STDOUT_FILENO);
      dup2(output[1], STDERR_FILENO);
      for (const int fd : {keys[0], keys[1], output[0], output[1]}) {
        close(fd);
      }
      if (chdir(dir.path().c_str()) == 0) {
        execl(ZEMBRAX_BINARY, ZEMBRAX_BINARY, static_cast<char*>(nullptr));
      }
      _exit(127);
    }
    close(keys[0]);
    close(output[1]);
    keys_ = keys[1];
    output_ = output[0];
    signal(SIGPIPE, SIG_IGN);
  }

  ~NonBlockingInputRun() {
    if (keys_ >= 0) {
      close(keys_);
    }
    close(output_);
    if (child_ > 0 && !exit_code_) {
      kill(child_, SIGKILL);
      WaitForChild(child_);
    }
  }

  NonBlockingInputRun(const NonBlockingInputRun&) = delete;
  NonBlockingInputRun& operator=(const NonBlockingInputRun&) = delete;

  // Reads the output until it holds text; false when the output ended first.
  bool ReadUntil(const std::string& text) {
    char buffer[4096];
    while (output_text_.find(text) == std::string::npos) {
      const ssize_t count = read(output_, buffer, sizeof buffer);
      if (count <= 0) {
        return false;
      }
      output_text_.append(buffer, static_cast<std::size_t>(count));
    }
    return true;
  }

  // Waits until the program sleeps, here only waiting for a key, or has
  // ended; so keys typed next surely come after a read found none.
  void WaitUntilIdle() const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
      if (ProcessState(child_) != 'R') {
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }

  void Type(const std::string& keys) const {
    ASSERT_EQ(static_cast<ssize_t>(keys.size()), write(keys_, keys.data(), keys.size()));
  }

  // Ends the input, waits for the end of the run and returns its exit
  // status, then reads the rest of the output. A run that spins instead of
  // ending fails the test; a whole run uses a small part of the bound.
  int Finish() {
    close(keys_);
    keys_ = -1;
    exit_code_ = WaitForChildWithin(child_, std::chrono::seconds(2));
    ReadUntil(std::string(1, '\0'));  // to the end of the output
    return *exit_code_;
  }

  const std::string& output() const { return output_text_; }

 private:
  pid_t child_ = -1;
  int keys_ = -1;
  int output_ = -1;
  std::string output_text_;
  std::optional<int> exit_code_;
};

TEST(NonBlockingInput, KeysThatComeLaterAnswerBothPrompts) {
  TempDir dir;
  dir.Write("PROG.COM", ExampleProgram());
  NonBlockingInputRun run(dir);

  // A prompt's row is written once it is answered: wait for the lines before it.
  ASSERT_TRUE(run.ReadUntil("alive.\n\n")) << run.output();
  run.WaitUntilIdle();
  run.Type("prog\r");
  ASSERT_TRUE(run.ReadUntil(".COM file:prog\n")) << run.output();
  run.WaitUntilIdle();
  run.Type("\r");

  EXPECT_EQ(0, run.Finish()) << run.output();
  EXPECT_NE(std::string::npos, run.output().find("data transfer correct terminated (32)."))
      << run.output();
  EXPECT_EQ(ExampleDataLines(), dir.Read("PROG.BAS"));
}

TEST(NonBlockingInput, InputThatEndsAfterAnswersOfNoKeyEndsTheRunAtThePrompt) {
  TempDir dir;
  dir.Write("PROG.COM", ExampleProgram());
  NonBlockingInputRun run(dir);

  ASSERT_TRUE(run.ReadUntil("alive.\n\n")) << run.output();
  run.WaitUntilIdle();  // a read found no key and the run waits for one

  EXPECT_EQ(1, run.Finish()) << "nothing was converted\n" << run.output();
  EXPECT_NE(std::string::npos, run.output().find(".COM file:")) << run.output();
  EXPECT_EQ(std::string::npos, run.output().find(" !")) << "no failure is reported\n"
                                                        << run.output();
  EXPECT_EQ("PROG.COM", dir.Listing()) << "no output file is made";
}

}  // namespace
}  // namespace zembrax::testing
