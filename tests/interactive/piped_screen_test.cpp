// Keys from a terminal, the standard output redirected (`zembrax | tee
// log`): with the names asked, the screen is drawn where the keys are
// typed and the redirected output gets the plain transcript; with names on
// the command line only the transcript is written.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "support/example_program.h"
#include "support/run_screens.h"
#include "support/temp_dir.h"
#include "support/tmux.h"

namespace zembrax::testing {
namespace {

const std::string kBinary = ZEMBRAX_BINARY;

// The transcript of a run that asks for the names and converts PROG.COM.
std::string AskedRunTranscript() {
  return BannerLines() + ".COM file:prog\n.BAS file[PROG.BAS]:\n" + ProgressLines("PROG.BAS") +
         ReportLine(32);
}

// Every line of the transcript, as a terminal's rows.
std::vector<std::string> Rows(const std::string& transcript) {
  std::vector<std::string> rows;
  for (std::size_t start = 0; start < transcript.size();) {
    const std::size_t end = transcript.find('\n', start);
    rows.push_back(transcript.substr(start, end - start));
    start = end + 1;
  }
  return rows;
}

TEST(PipedScreen, TheNamesAskedAreSeenWhereTheyAreTyped) {
  struct Case {
    const char* situation;
    std::string redirection;
    bool copied_to_the_terminal;  // the reader shows the transcript too
  };
  const Case cases[] = {
      {"a pipe into tee", " | tee log", true},
      {"a file", " > log", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.situation);
    TempDir dir;
    dir.Write("PROG.COM", ExampleProgram());
    // The shell leaves a partial line: the screen starts below it.
    const TmuxSession tmux(80, 25, dir.path(),
                           "echo sh1; printf part; " + ShellQuoted(kBinary) + c.redirection);
    const std::vector<std::string> shell = {"sh1", "part", BannerRows()[0], BannerRows()[1], ""};
    auto shows = [&](const std::vector<std::string>& rows) {
      return tmux.WaitFor([&](const ScreenLines& lines) {
        std::vector<std::string> expected = shell;
        expected.insert(expected.end(), rows.begin(), rows.end());
        expected.resize(25);
        return lines == expected;
      });
    };
    ASSERT_TRUE(shows({".COM file:"})) << Show(tmux.last_screen());
    tmux.SendText("prog");
    ASSERT_TRUE(shows({".COM file:prog"})) << "typed text before Enter\n"
                                           << Show(tmux.last_screen());
    tmux.SendKeys({"Enter"});
    ASSERT_TRUE(shows({".COM file:prog", ".BAS file[PROG.BAS]:"})) << Show(tmux.last_screen());
    tmux.SendKeys({"Enter"});
    EXPECT_EQ(0, tmux.WaitForExit());
    EXPECT_EQ(AskedRunTranscript(), dir.Read("log"));
    EXPECT_EQ(ExampleDataLines(), dir.Read("PROG.BAS"));
    // The drawn screen, handed back with the cursor below it; the reader's
    // copy of the transcript, if any, after it.
    std::vector<std::string> expected = {"sh1", "part"};
    for (const std::string& row : Rows(AskedRunTranscript())) {
      expected.push_back(row);
    }
    if (c.copied_to_the_terminal) {
      for (const std::string& row : Rows(AskedRunTranscript())) {
        expected.push_back(row);
      }
    }
    EXPECT_EQ(expected, tmux.WholePane()) << Show(tmux.WholePane());
    const PaneState state = tmux.State();
    EXPECT_TRUE(state.autowrap);
    EXPECT_TRUE(state.cursor_visible);
  }
}

// The run starts on the terminal's last row, so both copies scroll as the
// screen grows: the terminal keeps the shell's lines above the run's, and
// the transcript loses none of the run's.
TEST(PipedScreen, OnTheLastRowBothCopiesKeepEveryLine) {
  TempDir dir;
  dir.Write("PROG.COM", ExampleProgram());
  const TmuxSession tmux(80, 25, dir.path(), "seq 30; " + ShellQuoted(kBinary) + " | tee log");
  ASSERT_TRUE(tmux.WaitFor([](const ScreenLines& lines) { return ShowsRow(lines, ".COM file:"); }))
      << Show(tmux.last_screen());
  tmux.SendText("prog");
  tmux.SendKeys({"Enter"});
  ASSERT_TRUE(tmux.WaitFor([](const ScreenLines& lines) {
    return ShowsRow(lines, ".BAS file[PROG.BAS]:");
  })) << Show(tmux.last_screen());
  tmux.SendKeys({"Enter"});
  EXPECT_EQ(0, tmux.WaitForExit());
  EXPECT_EQ(AskedRunTranscript(), dir.Read("log"));
  std::vector<std::string> expected;
  for (int line = 1; line <= 30; ++line) {
    expected.push_back(std::to_string(line));
  }
  for (int copy = 0; copy < 2; ++copy) {
    for (const std::string& row : Rows(AskedRunTranscript())) {
      expected.push_back(row);
    }
  }
  EXPECT_EQ(expected, tmux.WholePane()) << Show(tmux.WholePane());
}

// A failed run whose screen is drawn where the keys are typed, its
// standard output a pipe: the line that says why comes on the terminal
// below the screen given back, before the shell's next line.
TEST(PipedScreen, TheFailureLineComesBelowTheScreenGivenBack) {
  TempDir dir;
  const TmuxSession tmux(80, 25, dir.path(),
                         "echo sh1; " + ShellQuoted(kBinary) + " | cat > log; echo sh2");
  ASSERT_TRUE(tmux.WaitFor([](const ScreenLines& lines) { return ShowsRow(lines, ".COM file:"); }))
      << Show(tmux.last_screen());
  tmux.SendText("nosuch");
  tmux.SendKeys({"Enter"});
  EXPECT_EQ(0, tmux.WaitForExit());
  const std::vector<std::string> expected = {"sh1",
                                             BannerRows()[0],
                                             BannerRows()[1],
                                             "",
                                             ".COM file:nosuch",
                                             ".COM File not found !",
                                             "zembrax: .COM File not found !",
                                             "sh2"};
  EXPECT_EQ(expected, tmux.WholePane()) << Show(tmux.WholePane());
  EXPECT_EQ(BannerLines() + ".COM file:nosuch\n.COM File not found !\n", dir.Read("log"));
}

// Keys that erase, Backspace at the first prompt and Esc at the second:
// the transcript's rows end with their text, not with the erasing blanks.
TEST(PipedScreen, TheTranscriptLeavesOutTheBlanksThatErased) {
  struct Case {
    const char* situation;
    std::string command;
    bool draws;  // the keys' terminal shows the field as it is edited
  };
  const Case cases[] = {
      {"a pipe into tee", ShellQuoted(kBinary) + " | tee log", true},
      {"a file", ShellQuoted(kBinary) + " > log", true},
      {"a terminal that cannot place its cursor",
       "TERM=dumb " + ShellQuoted(kBinary) + " | tee log", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.situation);
    TempDir dir;
    dir.Write("PROG.COM", ExampleProgram());
    const TmuxSession tmux(80, 25, dir.path(), c.command);
    const auto shows = [&](const std::string& row) {
      return tmux.WaitFor([&](const ScreenLines& lines) { return ShowsRow(lines, row); });
    };
    ASSERT_TRUE(shows(".COM file:")) << Show(tmux.last_screen());
    tmux.SendText("progxx");
    tmux.SendKeys({"BSpace", "BSpace", "Enter"});
    ASSERT_TRUE(shows(".BAS file[PROG.BAS]:")) << Show(tmux.last_screen());
    tmux.SendText("junk");
    if (c.draws) {
      ASSERT_TRUE(shows(".BAS file[PROG.BAS]:junk")) << Show(tmux.last_screen());
      tmux.SendKeys({"Escape"});
      ASSERT_TRUE(shows(".BAS file[PROG.BAS]:")) << Show(tmux.last_screen());
    } else {
      tmux.SendKeys({"BSpace", "BSpace", "BSpace", "BSpace"});
    }
    tmux.SendKeys({"Enter"});
    EXPECT_EQ(0, tmux.WaitForExit());
    EXPECT_EQ(AskedRunTranscript(), dir.Read("log"));
    EXPECT_EQ(ExampleDataLines(), dir.Read("PROG.BAS"));
  }
}

// TERM=dumb: the keys' terminal shows plain text, each prompt before its
// answer; the transcript follows once the run is over.
TEST(PipedScreen, ATerminalThatCannotPlaceItsCursorGetsThePromptsAsText) {
  TempDir dir;
  dir.Write("PROG.COM", ExampleProgram());
  const TmuxSession tmux(80, 25, dir.path(),
                         "echo sh1; TERM=dumb " + ShellQuoted(kBinary) + " | tee log");
  std::vector<std::string> shown = {"sh1"};
  const std::vector<std::string> transcript = Rows(AskedRunTranscript());
  shown.insert(shown.end(), transcript.begin(), transcript.begin() + 4);
  shown.back() = ".COM file:";
  ASSERT_TRUE(tmux.WaitFor([&](const ScreenLines& lines) {
    return lines.size() >= shown.size() &&
           std::vector<std::string>(
               lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(shown.size())) == shown;
  })) << Show(tmux.last_screen());
  tmux.SendText("prog");
  tmux.SendKeys({"Enter"});
  ASSERT_TRUE(tmux.WaitFor([&](const ScreenLines& lines) {
    return lines.size() > 5 && lines[4] == ".COM file:prog" && lines[5] == ".BAS file[PROG.BAS]:";
  })) << Show(tmux.last_screen());
  tmux.SendKeys({"Enter"});
  EXPECT_EQ(0, tmux.WaitForExit());
  EXPECT_EQ(AskedRunTranscript(), dir.Read("log"));
  std::vector<std::string> expected = {"sh1"};
  for (int copy = 0; copy < 2; ++copy) {
    expected.insert(expected.end(), transcript.begin(), transcript.end());
  }
  EXPECT_EQ(expected, tmux.WholePane()) << Show(tmux.WholePane());
}

// Names on the command line: nothing is asked, and the terminal the keys
// would come from shows nothing of the run.
TEST(PipedScreen, NamesOnTheCommandLineWriteOnlyTheTranscript) {
  TempDir dir;
  dir.Write("PROG.COM", ExampleProgram());
  const TmuxSession tmux(80, 25, dir.path(),
                         "echo sh1; " + ShellQuoted(kBinary) + " prog > log; echo sh2");
  EXPECT_EQ(0, tmux.WaitForExit());
  EXPECT_EQ(BannerLines() + ProgressLines("PROG.BAS") + ReportLine(32), dir.Read("log"));
  EXPECT_EQ((std::vector<std::string>{"sh1", "sh2"}), tmux.WholePane()) << Show(tmux.WholePane());
}

}  // namespace
}  // namespace zembrax::testing
