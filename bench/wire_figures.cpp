// The bytes the program writes to its terminal for the README's run with
// prompts (start, `hello`, Enter, Enter, the report), step by step and per
// typed key: figures to compare between versions, not a timed test. The
// program runs on a pseudo-terminal of 80x25 that answers its questions as
// a terminal with the cursor at the top would.
#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/example_program.h"
#include "support/pty_program.h"
#include "support/temp_dir.h"

namespace zembrax::testing {
namespace {

constexpr std::string_view kCursorQuery = "\x1b[6n";
// A VT100 with the cursor on row 1 and no scroll region: its last row is
// as far down as the cursor goes.
constexpr std::string_view kAnswers = "\x1b[?1;2c\x1b[1;1R";
constexpr std::string_view kMovedDown = "\x1b[999B";
constexpr std::string_view kMovedDownAnswer = "\x1b[25;1R";
// Reads in a row that bring nothing before the output counts as settled.
constexpr int kQuietReads = 3;

class WatchedRun {
 public:
  explicit WatchedRun(const TempDir& dir) : program_(ZEMBRAX_BINARY, dir.path(), "xterm") {}

  // Reads until the program has written nothing for a while, answering each
  // cursor question; the bytes written since the last step. False once the
  // program has closed the terminal.
  bool Settle(std::size_t& bytes) {
    int quiet = 0;
    bool open = true;
    while (open && quiet < kQuietReads) {
      const std::size_t before = program_.output().size();
      open = program_.ReadSome();
      quiet = program_.output().size() == before ? quiet + 1 : 0;
      for (std::size_t at = program_.output().find(kCursorQuery, answered_);
           at != std::string::npos; at = program_.output().find(kCursorQuery, answered_)) {
        const bool moved_down =
            at >= kMovedDown.size() &&
            program_.output().compare(at - kMovedDown.size(), kMovedDown.size(), kMovedDown) == 0;
        program_.Type(std::string(moved_down ? kMovedDownAnswer : kAnswers));
        answered_ = at + kCursorQuery.size();
      }
    }
    bytes = program_.output().size() - counted_;
    counted_ = program_.output().size();
    return open;
  }
  void Type(const std::string& keys) const { program_.Type(keys); }
  int Wait() { return program_.Wait(); }

 private:
  PtyProgram program_;
  std::size_t answered_ = 0;
  std::size_t counted_ = 0;
};

int Figures() {
  const TempDir dir;
  dir.Write("HELLO.COM", ExampleProgram());
  WatchedRun run(dir);
  std::vector<std::pair<std::string, std::size_t>> steps;
  std::size_t bytes = 0;
  run.Settle(bytes);
  steps.emplace_back("start: questions, banner, first prompt", bytes);
  for (const char key : std::string("hello")) {
    run.Type(std::string(1, key));
    run.Settle(bytes);
    steps.emplace_back(std::string("key ") + key, bytes);
  }
  run.Type("\r");
  run.Settle(bytes);
  steps.emplace_back("Enter: second prompt", bytes);
  run.Type("\r");
  while (run.Settle(bytes)) {
    steps.emplace_back("Enter: conversion and report (part)", bytes);
  }
  steps.emplace_back("Enter: conversion, report, terminal given back", bytes);
  const int status = run.Wait();
  if (status != 0 || dir.Read("HELLO.BAS") != ExampleDataLines()) {
    std::fprintf(stderr, "the run did not convert HELLO.COM (exit status %d)\n", status);
    return 1;
  }
  std::size_t total = 0;
  for (const auto& [step, count] : steps) {
    std::printf("%-48s %6zu\n", step.c_str(), count);
    total += count;
  }
  std::printf("%-48s %6zu\n", "whole run", total);
  return 0;
}

}  // namespace
}  // namespace zembrax::testing

int main() { return zembrax::testing::Figures(); }
