// What real terminals send besides plain keys, typed at the first prompt:
// Meta as an ESC prefix, answers wrapped in control strings, answers to
// the start-up questions that come late, st's editing keys and mouse reports.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "support/example_program.h"
#include "support/pty_program.h"
#include "support/temp_dir.h"
#include "support/tmux.h"

namespace zembrax::testing {
namespace {

// Sends the bytes to the program exactly as they are.
void SendBytes(const TmuxSession& tmux, const std::string& bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::vector<std::string> arguments = {"send-keys", "-t", "0", "-H"};
  for (const char byte : bytes) {
    const auto value = static_cast<unsigned char>(byte);
    arguments.push_back({kHex[value >> 4], kHex[value & 15]});
  }
  tmux.Tmux(arguments);
}

// Waits until a row of the screen shows the text.
bool Shows(const TmuxSession& tmux, const std::string& text) {
  return tmux.WaitFor([&](const ScreenLines& lines) { return ShowsRow(lines, text); });
}

// Enters the name typed at the first prompt, takes the offered output name
// and checks that the run ends well.
void TakeTheNameToTheEnd(const TmuxSession& tmux) {
  tmux.SendKeys({"Enter"});
  ASSERT_TRUE(Shows(tmux, ".BAS file[ABC.BAS]:")) << Show(tmux.last_screen());
  tmux.SendKeys({"Enter"});
  EXPECT_TRUE(Shows(tmux, "data transfer correct terminated (32).")) << Show(tmux.last_screen());
  EXPECT_EQ(0, tmux.WaitForExit());
}

TEST(TerminalHabits, AltKeysControlStringsAndLateAnswersKeepTheTypedName) {
  TempDir dir;
  dir.Write("ABC.COM", ExampleProgram());
  const TmuxSession tmux(80, 25, dir.path(), ShellQuoted(ZEMBRAX_BINARY));
  ASSERT_TRUE(Shows(tmux, ".COM file:")) << Show(tmux.last_screen());

  tmux.SendText("abc");
  ASSERT_TRUE(Shows(tmux, ".COM file:abc")) << Show(tmux.last_screen());
  SendBytes(tmux, "\x1b\x1b[A");                        // Alt+Up from a Meta-sends-ESC terminal
  SendBytes(tmux, "\x1b]11;rgb:0000/0000/0000\x1b\\");  // a colour answer
  // Answers to the start-up questions that come late, over a slow link.
  SendBytes(tmux, "\x1b[?64;1;2;6;9;15;18;21;22c");  // device attributes
  SendBytes(tmux, "\x1bP1$r2 q\x1b\\");              // the cursor style
  SendBytes(tmux, "\x1b[?25;2$y");                   // a mode
  SendBytes(tmux, "\x1b[1;2R");                      // the cursor's position
  ASSERT_NO_FATAL_FAILURE(TakeTheNameToTheEnd(tmux));
  EXPECT_EQ(ExampleDataLines(), dir.Read("ABC.BAS"));
}

// st in its normal keypad mode sends Delete as "CSI P" and Insert as "CSI 4 h".
TEST(TerminalHabits, StsDeleteAndInsertKeysEditTheName) {
  TempDir dir;
  dir.Write("ABC.COM", ExampleProgram());
  const TmuxSession tmux(80, 25, dir.path(), ShellQuoted(ZEMBRAX_BINARY));
  ASSERT_TRUE(Shows(tmux, ".COM file:")) << Show(tmux.last_screen());

  tmux.SendText("abxc");
  ASSERT_TRUE(Shows(tmux, ".COM file:abxc")) << Show(tmux.last_screen());
  SendBytes(tmux, "\x1b[D\x1b[D\x1b[P\x1b[4h");  // Left, Left, Delete, Insert
  ASSERT_TRUE(Shows(tmux, ".COM file:abc")) << Show(tmux.last_screen());
  ASSERT_NO_FATAL_FAILURE(TakeTheNameToTheEnd(tmux));
}

// A mouse mode that an earlier program left on: clicks in X10's raw bytes,
// with UTF-8 coordinates, and SGR's, type nothing into the name.
TEST(TerminalHabits, MouseReportsTypeNothing) {
  TempDir dir;
  dir.Write("ABC.COM", ExampleProgram());
  const TmuxSession tmux(80, 25, dir.path(), ShellQuoted(ZEMBRAX_BINARY));
  ASSERT_TRUE(Shows(tmux, ".COM file:")) << Show(tmux.last_screen());

  tmux.SendText("ab");
  ASSERT_TRUE(Shows(tmux, ".COM file:ab")) << Show(tmux.last_screen());
  SendBytes(tmux, "\x1b[M +%\x1b[M#+%");                // X10 press and release
  SendBytes(tmux, "\x1b[M \xc4\x80!\x1b[M#\xc4\x80!");  // UTF-8 coordinates
  SendBytes(tmux, "\x1b[<0;11;5M\x1b[<0;11;5m");        // SGR
  tmux.SendText("c");
  ASSERT_TRUE(Shows(tmux, ".COM file:abc")) << Show(tmux.last_screen());
  ASSERT_NO_FATAL_FAILURE(TakeTheNameToTheEnd(tmux));
}

// A terminal whose answer to the first start-up question comes in two parts,
// the second 0.3 s after the program stopped waiting for it: the rest is read
// as part of the answer, not typed into the name.
TEST(TerminalHabits, AnAnswerInTwoPartsTypesNothing) {
  TempDir dir;
  dir.Write("ABC.COM", ExampleProgram());
  PtyProgram program(ZEMBRAX_BINARY, dir.path(), "xterm");
  const auto read_until = [&](const std::string& text) {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (program.output().find(text) == std::string::npos &&
           std::chrono::steady_clock::now() < give_up && program.ReadSome()) {
    }
    return program.output().find(text) != std::string::npos;
  };
  ASSERT_TRUE(read_until("\x1b[6n")) << "no start-up question";
  // The program asked before this moment, so its 0.5 s wait ends before then.
  const auto asked = std::chrono::steady_clock::now();
  program.Type("\x1b[?64");
  std::this_thread::sleep_until(asked + std::chrono::milliseconds(800));
  program.Type(";1;2;6;9;15;18;21;22c\x1b[1;1R");
  ASSERT_TRUE(read_until(".COM file:")) << program.output();
  program.Type("abc\r");
  EXPECT_TRUE(read_until(".BAS file[ABC.BAS]:")) << program.output();
  program.Type("\r");
  EXPECT_TRUE(read_until("data transfer correct terminated (32).")) << program.output();
  EXPECT_EQ(0, program.Wait());
  EXPECT_EQ(ExampleDataLines(), dir.Read("ABC.BAS"));
}

}  // namespace
}  // namespace zembrax::testing
