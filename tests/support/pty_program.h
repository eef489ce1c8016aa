// A program started on a pseudo-terminal, as from a shell in a terminal
// window: the terminal is its controlling terminal and its standard input
// (and output), and the test holds the other side.
#pragma once

#include <sys/types.h>
#include <string>
#include <vector>

namespace zembrax::testing {

struct TerminalStart {
  std::string program;
  std::vector<std::string> arguments{};  // after the program's own name
  std::string working_directory;
  std::string term;  // TERM; LANG is C.UTF-8 and LC_ALL unset
};

// Starts a program in a child on the pseudo-terminal of master and slave:
// slave becomes its controlling terminal and standard input, output its
// standard output and error (slave itself, or the terminal opened apart);
// the child keeps none of the three descriptors as such. Its pid, or -1
// when it could not fork (recorded in the test).
pid_t StartOnTerminal(const TerminalStart& start, int master, int slave, int output);

// The program alone on a terminal of its own.
class PtyProgram {
 public:
  // Starts program without arguments in working_directory on a terminal of
  // 80x25, with TERM=term, LANG=C.UTF-8 and no LC_ALL; a failure to start
  // is recorded in the test.
  PtyProgram(const std::string& program, const std::string& working_directory,
             const std::string& term);
  // Closes the test's side of the terminal.
  ~PtyProgram();
  PtyProgram(const PtyProgram&) = delete;
  PtyProgram& operator=(const PtyProgram&) = delete;

  pid_t pid() const { return child_; }
  // Types bytes on the terminal, as keys or as the terminal's answers.
  void Type(const std::string& bytes) const;
  // Waits up to 100 ms for output and adds what came to output(); false
  // once the program has closed the terminal.
  bool ReadSome();
  // All the program wrote so far.
  const std::string& output() const { return output_; }
  // Waits for the program to end; its exit status, as WaitForChild tells it.
  int Wait();

 private:
  int master_ = -1;
  pid_t child_ = -1;
  std::string output_;
};

}  // namespace zembrax::testing
