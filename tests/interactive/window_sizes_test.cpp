// The screen through window size changes on a real terminal: started in
// windows of several sizes below a few shell lines or a full screen of them,
// resized at a prompt, during a conversion or while stopped, shorter,
// taller, narrower and wider and back, in one step or several. After each
// change the field and the cursor are in view on the row the block gives
// them; the whole pane with its scrollback shows the shell's lines as they
// were, then each line of the run once, in order; the run then converts.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/child.h"
#include "support/example_program.h"
#include "support/run_screens.h"
#include "support/temp_dir.h"
#include "support/test_name.h"
#include "support/tmux.h"
#include "support/traced_window.h"

namespace zembrax::testing {
namespace {

// Held as a std::string because both tests build on it: one quotes it into a shell command, the
// other takes c_str() to make a symlink to it.
const std::string kBinary = ZEMBRAX_BINARY;
// Large enough that the conversion is still going when the sizes change.
constexpr std::size_t kLargeInputSize = std::size_t{6} * 1024 * 1024;
// The pause between two checks in WaitUntil. With its limit of 10 seconds that allows at most
// about 500 checks, fewer when a check itself runs tmux commands.
constexpr auto kPollInterval = std::chrono::milliseconds(20);

// What stands in the pane before the program starts. Three lines leave room below them in the
// larger windows; the full screen comes from 120 numbered lines, more than the tallest window used
// here (60 rows), so part of them is in the scrollback at every size.
enum class Shell { kThreeLines, kFullScreen };
// Where the run stands when the sizes change. kStopped marks the cases of WindowSizesWhileStopped,
// which asks RunRows and FinishedRows for the first prompt's rows, as that is where it stops the
// program.
enum class Moment { kFirstPrompt, kSecondPrompt, kConversion, kStopped };

// Columns come first, as in "80x25". `stty size` prints them the other way round, which matters
// where the two are compared.
struct Size {
  int columns, rows;
};

// One run: the window it starts in, what the shell shows first, and the sizes it goes through.
// steps must hold at least one size, since the tests read steps.back(). The name becomes part of
// the test's name through TestName, so names must still differ within a suite after that
// conversion.
struct SizeCase {
  const char* name;
  Size start;
  Shell shell;
  Moment moment;
  std::vector<Size> steps;  // the last is the size the run ends in
};

// GoogleTest finds this by argument-dependent lookup and shows the case's name in its messages;
// without it a failing parameter would be printed as raw bytes.
void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.name; }

// The doubled backslashes leave \n for the shell's printf to turn into line ends. The last line
// each command prints, "l3" or "120", is what the first test waits for before it lets the program
// start, so the two must be changed together.
std::string ShellCommand(Shell shell) {
  return shell == Shell::kThreeLines ? "printf 'l1\\nl2\\nl3\\n'" : "seq 1 120";
}

// first is taken by value and extended, so the caller's own rows stay as they were; the tests join
// the same captured shell lines to different rows of the run again and again.
ScreenLines Joined(ScreenLines first, const ScreenLines& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

// The rows of the run up to and including the field being edited (or the
// progress line's blank row after it).
ScreenLines RunRows(Moment moment) {
  // The block opens with the same three rows at every moment: two of banner and a blank one.
  ScreenLines rows = {BannerRows()[0], BannerRows()[1], ""};
  // A conversion case passes both file names as arguments, so no prompt rows appear. The list ends
  // with the progress line; the blank row where the cursor waits is not in it, which is why the
  // test sets its field to "" for this moment instead of taking the last row.
  if (moment == Moment::kConversion) {
    rows.insert(rows.end(), {"translating in file BIG.BAS..."});
    return rows;
  }
  // "prog" is what the tests type at the first prompt, without Enter as long as that prompt is the
  // one being edited.
  rows.emplace_back(".COM file:prog");
  // The name in brackets is the default made from the first answer, "prog" giving PROG.BAS.
  // OUT.BAS after the colon is what the test types over that default.
  if (moment == Moment::kSecondPrompt) {
    rows.emplace_back(".BAS file[PROG.BAS]:OUT.BAS");
  }
  return rows;
}

// The rows of the whole run.
ScreenLines FinishedRows(Moment moment) {
  // Starts from the rows at the moment of the resize and adds what the rest of the run prints.
  // Both prompt cases come to 8 rows, a conversion to 6.
  ScreenLines rows = RunRows(moment);
  if (moment == Moment::kConversion) {
    rows.insert(rows.end(), {"", ReportLine(kLargeInputSize)});
  } else {
    // Sizes changed at the first prompt, so the second one has yet to appear. The tests answer it
    // with Enter alone: its row ends at the colon, and the output takes the default name.
    if (moment != Moment::kSecondPrompt) {
      rows.emplace_back(".BAS file[PROG.BAS]:");
    }
    // The output's name follows from how the second prompt was answered: OUT.BAS where it was
    // typed, PROG.BAS where the default was taken. The progress line must name the same file the
    // test reads at the end.
    const std::string output = moment == Moment::kSecondPrompt ? "OUT.BAS" : "PROG.BAS";
    rows.insert(rows.end(),
                {"translating in file " + output + "...", "", ReportLine(ExampleProgram().size())});
  }
  // A pane's row has no line end, so the report is cut at its first CR or LF. There must be one:
  // otherwise find_first_of gives npos and erase throws std::out_of_range.
  rows.back().erase(rows.back().find_first_of("\r\n"));
  return rows;
}

// Only asks tmux for the new size. The terminal and the program follow a little later, so callers
// wait for a redraw or for the terminal's reported size before they go on.
void Resize(const TmuxSession& tmux, Size size) {
  tmux.Tmux({"resize-window", "-t", "0", "-x", std::to_string(size.columns), "-y",
             std::to_string(size.rows)});
}

// The field's row holds the field and the cursor stands after it.
bool CursorOnTheField(const TmuxSession& tmux, const std::string& field) {
  // The screen and the cursor are read by two separate calls, so they may come from different
  // moments while the program draws. Such a pair may give false for a short time, so callers poll
  // this through WaitUntil and do not check it once.
  const ScreenLines screen = tmux.Screen();
  const PaneState state = tmux.State();
  // The cursor's row is checked against the screen before it is used as an index. Cursor columns
  // count from 0, so the cursor after a field stands at the field's length: for ".COM file:prog",
  // 14 characters, cursor_x must be 14. The length in bytes serves as the width because the fields
  // are plain ASCII.
  return state.cursor_y >= 0 && state.cursor_y < static_cast<int>(screen.size()) &&
         screen[static_cast<std::size_t>(state.cursor_y)] == field &&
         state.cursor_x == static_cast<int>(field.size());
}

// Checks ready at once, then after each pause, and gives false once 10 seconds have passed. The
// limit is looked at only between checks, so a slow one is not cut short. The steady clock keeps a
// change of the system's time from ending the wait early or stretching it.
bool WaitUntil(const std::function<bool()>& ready) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!ready()) {
    if (std::chrono::steady_clock::now() > deadline) {
      return false;
    }
    std::this_thread::sleep_for(kPollInterval);
  }
  return true;
}

// Waits until the whole pane reads expected; seen is what it read last.
bool WaitForWholePane(const TmuxSession& tmux, const ScreenLines& expected, ScreenLines& seen) {
  return WaitUntil([&] { return (seen = tmux.WholePane()) == expected; });
}

// What the program wrote to the pane, as tmux passes it on.
class PaneBytes {
 public:
  // From here on tmux copies the pane's output into the file "bytes" of the test's directory; what
  // was drawn earlier is not in it. The object keeps a reference to dir, so the directory must
  // outlive it.
  PaneBytes(const TmuxSession& tmux, const TempDir& dir) : dir_(dir) {
    tmux.Tmux({"pipe-pane", "-O", "-t", "0", "cat > " + ShellQuoted(dir / "bytes")});
  }
  // How many times the program has drawn after a resize: each such drawing
  // starts by turning autowrap off, in one write with the rest (the start
  // did it once before).
  int Redraws() const {
    // The file appears only once the shell behind the pipe has opened it; until then the count is
    // 0. The whole file is read again each time, so a sequence cut off at the end of one reading
    // is counted in a later one.
    const std::string bytes = dir_.Exists("bytes") ? dir_.Read("bytes") : "";
    int count = 0;
    // The search goes on one byte after each hit. The sequence has its escape byte only at the
    // start, so two hits cannot overlap and none is counted twice.
    for (std::size_t at = bytes.find(kRedrawStart); at != std::string::npos;
         at = bytes.find(kRedrawStart, at + 1)) {
      ++count;
    }
    return count;
  }

 private:
  static constexpr std::string_view kRedrawStart = "\x1b[?7l";
  const TempDir& dir_;
};

// Holds no state of its own: each case makes its directory, tmux session and program anew in the
// test body.
class WindowSizes : public ::testing::TestWithParam<SizeCase> {};

// In a shell without job control: the program is started once the shell's
// lines are captured.
TEST_P(WindowSizes, TheBlockKeepsItsPlaceAndTheShellsLines) {
  const SizeCase& c = GetParam();
  TempDir dir;
  dir.Write("PROG.COM", ExampleProgram());
  std::string input;
  std::string arguments;
  // Both names are given on the command line, so the run goes to the conversion without a prompt.
  // The input is kept in memory to work out the expected DATA lines at the end. The leading space
  // in arguments parts them from the binary's path, to which they are appended.
  if (c.moment == Moment::kConversion) {
    input = RandomBytes(kLargeInputSize, 18);
    dir.Write("BIG.COM", input);
    arguments = " big big.bas";
  }
  // The tmux server, started here, passes its environment on to the run.
  const TracedRunOptions traced;
  // The shell prints its lines, then loops until the file "go" exists, so they can be captured
  // with none of the run's rows among them. The inner sh writes its process number and then
  // becomes the program through exec, so "pid" names the program itself, as strace needs. The
  // command is quoted as a whole so that the inner shell, not the outer one, expands $$; the path
  // is quoted once more for the inner shell.
  TmuxSession tmux(c.start.columns, c.start.rows, dir.path(),
                   ShellCommand(c.shell) + "; until [ -e go ]; do sleep 0.02; done; sh -c " +
                       ShellQuoted("echo $$ > pid; exec " + ShellQuoted(kBinary) + arguments));
  ScreenLines before;
  // Polled until the last line printed is there, since the pane can be read while the output is
  // still coming. What is captured here is the yardstick for every later comparison: these lines
  // must stand unchanged above the block.
  ASSERT_TRUE(WaitUntil([&] {
    before = tmux.WholePane();
    return !before.empty() && before.back() == (c.shell == Shell::kThreeLines ? "l3" : "120");
  })) << Show(before);
  // Lets the waiting shell start the program; from here on rows of the run may appear in the pane.
  dir.Write("go", "");

  const ScreenLines run_rows = RunRows(c.moment);
  // During the conversion the hidden cursor waits on a blank row below the
  // progress line.
  const std::string field = c.moment == Moment::kConversion ? "" : run_rows.back();
  ScreenLines seen;
  std::optional<StraceAttached> held;
  if (c.moment == Moment::kConversion) {
    // The progress line shows that the conversion has begun; only then is it slowed down and the
    // window resized.
    ASSERT_TRUE(WaitForWholePane(tmux, Joined(before, run_rows), seen)) << Show(seen);
    // Each read held back a while, where strace can do it: the conversion
    // crawls while the sizes change.
    if (WhyNoStrace().empty()) {
      // Each pread64 is held back 100000 microseconds, a tenth of a second, from the first call
      // on, and -f takes in the program's other threads. Where strace cannot be used, held stays
      // empty and the input's size alone has to keep the conversion going.
      held.emplace(WaitForPidFile(dir, "pid"),
                   std::vector<std::string>{"-f", "-e", "trace=pread64", "-e",
                                            "inject=pread64:delay_enter=100000:when=1+"});
    }
  } else {
    // Nothing is typed before the prompt stands with the cursor behind it, so the next check sees
    // the block as first drawn, with an empty field.
    ASSERT_TRUE(WaitUntil([&] { return CursorOnTheField(tmux, ".COM file:"); }))
        << Show(tmux.Screen());
    // The state before any resize: below three shell lines the whole pane is 7 rows, the lines and
    // then the block, with no blank row between them. A failure here points at the start, not at
    // the size changes.
    EXPECT_EQ(Joined(before, {BannerRows()[0], BannerRows()[1], "", ".COM file:"}),
              tmux.WholePane());
    // Typed without Enter, so that in the first-prompt cases the window changes under a
    // half-finished answer, which every redraw must show again.
    tmux.SendText("prog");
    // Enter settles the first field. The second prompt must be on the screen before its answer is
    // typed; then OUT.BAS too is left without Enter.
    if (c.moment == Moment::kSecondPrompt) {
      tmux.SendKeys({"Enter"});
      ASSERT_TRUE(WaitUntil([&] { return CursorOnTheField(tmux, ".BAS file[PROG.BAS]:"); }))
          << Show(tmux.Screen());
      tmux.SendText("OUT.BAS");
    }
    // The typed text must be echoed before the first resize; otherwise a later mismatch could come
    // from keys still on their way.
    ASSERT_TRUE(WaitUntil([&] { return CursorOnTheField(tmux, field); })) << Show(tmux.Screen());
  }

  // Opened only after the start and the typing, so what the first drawing wrote is left out. The
  // count is compared only with earlier counts, so it need not start at 0.
  const PaneBytes bytes(tmux, dir);
  for (const Size& size : c.steps) {
    SCOPED_TRACE(std::to_string(size.columns) + "x" + std::to_string(size.rows));
    // Taken before the resize. If it were read afterwards, a quick redraw could already be in it,
    // and the wait below would run out for want of another.
    const int redraws = bytes.Redraws();
    Resize(tmux, size);
    // The next change only once this one is drawn, as a user would see it;
    // during a conversion too, which goes on meanwhile.
    EXPECT_TRUE(WaitUntil([&] { return bytes.Redraws() > redraws; })) << "no redraw";
    // Below 80 columns only the cursor's row is compared, not its column or the rest of the pane.
    // The longest field, ".BAS file[PROG.BAS]:OUT.BAS", has 27 characters and so fits the
    // narrowest window used here, 60 columns.
    if (size.columns < 80) {
      // The terminal may wrap long rows anew; the field's row is where the
      // cursor is, and it shows what fits.
      EXPECT_TRUE(WaitUntil([&] {
        const ScreenLines screen = tmux.Screen();
        const PaneState state = tmux.State();
        return state.cursor_y >= 0 && state.cursor_y < static_cast<int>(screen.size()) &&
               screen[static_cast<std::size_t>(state.cursor_y)] == field;
      })) << Show(tmux.Screen());
      // The full comparison waits for the next step of 80 columns or more, which then also shows
      // whether the narrow sizes left damage behind.
      continue;
    }
    // At 80 columns or more the pane with its scrollback must read the same at every height: a row
    // pushed off the top moves to the scrollback but may not be lost, doubled or reordered. At
    // 80x1, for instance, all rows but the one in view are found there.
    EXPECT_TRUE(WaitForWholePane(tmux, Joined(before, run_rows), seen)) << Show(seen);
    EXPECT_TRUE(WaitUntil([&] { return CursorOnTheField(tmux, field); })) << Show(tmux.Screen());
  }
  // The output is read while the program runs. If it already had its full length, the conversion
  // had ended and the resizes had not been tested in its midst, so the case fails instead of
  // passing for nothing.
  if (c.moment == Moment::kConversion) {
    EXPECT_LT(dir.Read("BIG.BAS").size(), DataLinesOf(input).size())
        << "the conversion had ended before the sizes changed were drawn";
    // Without the delay on every read the rest of the input is converted at full speed and can end
    // within the wait below.
    if (held) {
      held->Detach();
    }
  } else {
    // Enter accepts the field as it stands after the resizes. In a first-prompt case the second
    // prompt follows, and a second Enter there takes the default PROG.BAS; in a second-prompt case
    // this one Enter starts the conversion to OUT.BAS.
    tmux.SendKeys({"Enter"});
    if (c.moment == Moment::kFirstPrompt) {
      ASSERT_TRUE(WaitUntil([&] { return CursorOnTheField(tmux, ".BAS file[PROG.BAS]:"); }))
          << Show(tmux.Screen());
      tmux.SendKeys({"Enter"});
    }
  }
  // The longer limit leaves room for what remains of the 6 MiB input after the resizes.
  EXPECT_EQ(0, tmux.WaitForExit(std::chrono::seconds(60)));
  const ScreenLines finished = FinishedRows(c.moment);
  // Polled although the program has ended, because tmux may still be working through its last
  // output.
  EXPECT_TRUE(WaitForWholePane(tmux, Joined(before, finished), seen)) << Show(seen);
  // Written blanks would stay in a reflowing terminal's rows.
  EXPECT_EQ(Joined(before, finished), tmux.WrittenPane()) << "blanks written at a row's end";
  // One row high, the row in view at the end is the one below the report.
  if (c.steps.back().rows > 1) {
    EXPECT_TRUE(ShowsRow(tmux.Screen(), finished.back())) << "the report in view";
  }
  if (c.moment == Moment::kConversion) {
    // Compared inside EXPECT_TRUE and not with EXPECT_EQ, so that a failure prints this short
    // message and not megabytes of DATA lines.
    EXPECT_TRUE(dir.Read("BIG.BAS") == DataLinesOf(input)) << "the DATA lines differ";
  } else {
    // The right file holding the right lines shows that the answers typed before and after the
    // resizes arrived whole.
    EXPECT_EQ(ExampleDataLines(),
              dir.Read(c.moment == Moment::kSecondPrompt ? "OUT.BAS" : "PROG.BAS"));
  }
}

// The sizes the cases start in, several of which are also used as steps; most cases return to
// their start, so that the last check is made at the size of the first.
const Size k80x25{80, 25};
const Size k80x24{80, 24};
// Too low for a whole run at a prompt: three shell lines and the 8 rows of the finished run make
// 11, so rows go to the scrollback even without a resize.
const Size k80x10{80, 10};
const Size k120x40{120, 40};
const Size k80x50{80, 50};

// In each case the last braces are the steps. "80x25 lines, first prompt, several steps" is
// compared in full at 80x12, 120x40, 80x10 and 80x25, but at 60x12 and 60x20 only by the cursor's
// row. Cases whose last step differs from the start check the end of the run at that size.
// GoogleTest allows no spaces or commas in a test's name, hence TestName.
INSTANTIATE_TEST_SUITE_P(Resized, WindowSizes,
                         ::testing::Values(
                             // 80x25
                             SizeCase{"80x25 lines, first prompt, shorter",
                                      k80x25,
                                      Shell::kThreeLines,
                                      Moment::kFirstPrompt,
                                      {{80, 12}, k80x25}},
                             SizeCase{"80x25 lines, first prompt, one row shorter",
                                      k80x25,
                                      Shell::kThreeLines,
                                      Moment::kFirstPrompt,
                                      {k80x24, k80x25}},
                             SizeCase{"80x25 lines, first prompt, taller",
                                      k80x25,
                                      Shell::kThreeLines,
                                      Moment::kFirstPrompt,
                                      {{80, 40}, k80x25}},
                             SizeCase{"80x25 lines, first prompt, narrower",
                                      k80x25,
                                      Shell::kThreeLines,
                                      Moment::kFirstPrompt,
                                      {{60, 25}, k80x25}},
                             SizeCase{"80x25 lines, first prompt, wider",
                                      k80x25,
                                      Shell::kThreeLines,
                                      Moment::kFirstPrompt,
                                      {{120, 25}, k80x25}},
                             SizeCase{"80x25 lines, first prompt, several steps",
                                      k80x25,
                                      Shell::kThreeLines,
                                      Moment::kFirstPrompt,
                                      {{80, 12}, {60, 12}, {60, 20}, {120, 40}, {80, 10}, k80x25}},
                             // One row: the field in view, every other row in the scrollback.
                             SizeCase{"80x25 lines, first prompt, one row to the end",
                                      k80x25,
                                      Shell::kThreeLines,
                                      Moment::kFirstPrompt,
                                      {{80, 1}}},
                             SizeCase{"80x25 lines, second prompt, one row to the end",
                                      k80x25,
                                      Shell::kThreeLines,
                                      Moment::kSecondPrompt,
                                      {{80, 1}}},
                             SizeCase{"80x1 lines, second prompt, two rows then one",
                                      {80, 1},
                                      Shell::kThreeLines,
                                      Moment::kSecondPrompt,
                                      {{80, 2}, {80, 1}}},
                             // Two and three rows, from the start and squeezed at each prompt.
                             SizeCase{"80x1 lines, first prompt, taller",
                                      {80, 1},
                                      Shell::kThreeLines,
                                      Moment::kFirstPrompt,
                                      {k80x25}},
                             SizeCase{"80x2 lines, first prompt, three rows to the end",
                                      {80, 2},
                                      Shell::kThreeLines,
                                      Moment::kFirstPrompt,
                                      {{80, 3}}},
                             SizeCase{"80x3 lines, second prompt, two rows to the end",
                                      {80, 3},
                                      Shell::kThreeLines,
                                      Moment::kSecondPrompt,
                                      {{80, 2}}},
                             SizeCase{"80x25 lines, first prompt, two rows then three",
                                      k80x25,
                                      Shell::kThreeLines,
                                      Moment::kFirstPrompt,
                                      {{80, 2}, {80, 3}}},
                             SizeCase{"80x25 full, second prompt, three rows then two",
                                      k80x25,
                                      Shell::kFullScreen,
                                      Moment::kSecondPrompt,
                                      {{80, 3}, {80, 2}}},
                             SizeCase{"80x25 lines, conversion, one row to the end",
                                      k80x25,
                                      Shell::kThreeLines,
                                      Moment::kConversion,
                                      {{80, 1}}},
                             SizeCase{"80x25 lines, second prompt, shorter",
                                      k80x25,
                                      Shell::kThreeLines,
                                      Moment::kSecondPrompt,
                                      {{80, 10}, k80x25}},
                             SizeCase{"80x25 lines, second prompt, taller then narrower",
                                      k80x25,
                                      Shell::kThreeLines,
                                      Moment::kSecondPrompt,
                                      {{80, 40}, {60, 40}, k80x25}},
                             SizeCase{"80x25 lines, conversion, shorter",
                                      k80x25,
                                      Shell::kThreeLines,
                                      Moment::kConversion,
                                      {{80, 12}, k80x25}},
                             SizeCase{"80x25 lines, conversion, several steps",
                                      k80x25,
                                      Shell::kThreeLines,
                                      Moment::kConversion,
                                      {{80, 12}, {60, 20}, {120, 40}, k80x25}},
                             SizeCase{"80x25 full, first prompt, shorter",
                                      k80x25,
                                      Shell::kFullScreen,
                                      Moment::kFirstPrompt,
                                      {{80, 12}, k80x25}},
                             SizeCase{"80x25 full, first prompt, taller",
                                      k80x25,
                                      Shell::kFullScreen,
                                      Moment::kFirstPrompt,
                                      {{80, 40}, k80x25}},
                             SizeCase{"80x25 full, second prompt, several steps",
                                      k80x25,
                                      Shell::kFullScreen,
                                      Moment::kSecondPrompt,
                                      {{120, 12}, {60, 30}, {80, 50}, k80x25}},
                             SizeCase{"80x25 full, conversion, taller",
                                      k80x25,
                                      Shell::kFullScreen,
                                      Moment::kConversion,
                                      {{80, 40}, k80x25}},
                             // 80x24
                             SizeCase{"80x24 lines, first prompt, shorter",
                                      k80x24,
                                      Shell::kThreeLines,
                                      Moment::kFirstPrompt,
                                      {{80, 12}, k80x24}},
                             SizeCase{"80x24 lines, first prompt, taller",
                                      k80x24,
                                      Shell::kThreeLines,
                                      Moment::kFirstPrompt,
                                      {k80x25, {80, 40}, k80x24}},
                             SizeCase{"80x24 full, second prompt, shorter",
                                      k80x24,
                                      Shell::kFullScreen,
                                      Moment::kSecondPrompt,
                                      {{80, 10}, k80x24}},
                             SizeCase{"80x24 full, conversion, several steps",
                                      k80x24,
                                      Shell::kFullScreen,
                                      Moment::kConversion,
                                      {{80, 10}, {120, 30}, k80x24}},
                             // 80x10: the block's top rows lie above the first row from the start
                             SizeCase{"80x10 lines, first prompt, taller",
                                      k80x10,
                                      Shell::kThreeLines,
                                      Moment::kFirstPrompt,
                                      {k80x25, k80x10}},
                             SizeCase{"80x10 lines, first prompt, several steps",
                                      k80x10,
                                      Shell::kThreeLines,
                                      Moment::kFirstPrompt,
                                      {{80, 25}, {120, 50}, {60, 8}, k80x10}},
                             SizeCase{"80x10 lines, second prompt, taller",
                                      k80x10,
                                      Shell::kThreeLines,
                                      Moment::kSecondPrompt,
                                      {{80, 30}, k80x10}},
                             SizeCase{"80x10 lines, conversion, taller",
                                      k80x10,
                                      Shell::kThreeLines,
                                      Moment::kConversion,
                                      {{80, 25}, k80x10}},
                             SizeCase{"80x10 full, first prompt, taller",
                                      k80x10,
                                      Shell::kFullScreen,
                                      Moment::kFirstPrompt,
                                      {{80, 25}, k80x10}},
                             SizeCase{"80x10 full, first prompt, shorter",
                                      k80x10,
                                      Shell::kFullScreen,
                                      Moment::kFirstPrompt,
                                      {{80, 6}, k80x10}},
                             // 120x40
                             SizeCase{"120x40 lines, first prompt, shorter",
                                      k120x40,
                                      Shell::kThreeLines,
                                      Moment::kFirstPrompt,
                                      {{120, 20}, k120x40}},
                             SizeCase{"120x40 lines, first prompt, narrower",
                                      k120x40,
                                      Shell::kThreeLines,
                                      Moment::kFirstPrompt,
                                      {{80, 40}, {60, 40}, k120x40}},
                             SizeCase{"120x40 lines, second prompt, several steps",
                                      k120x40,
                                      Shell::kThreeLines,
                                      Moment::kSecondPrompt,
                                      {{120, 20}, {80, 12}, {132, 43}, k120x40}},
                             SizeCase{"120x40 full, first prompt, shorter",
                                      k120x40,
                                      Shell::kFullScreen,
                                      Moment::kFirstPrompt,
                                      {{120, 20}, k120x40}},
                             SizeCase{"120x40 full, conversion, shorter",
                                      k120x40,
                                      Shell::kFullScreen,
                                      Moment::kConversion,
                                      {{120, 20}, k120x40}},
                             // 80x50: taller than the screen
                             SizeCase{"80x50 lines, first prompt, shorter",
                                      k80x50,
                                      Shell::kThreeLines,
                                      Moment::kFirstPrompt,
                                      {{80, 25}, k80x50}},
                             SizeCase{"80x50 lines, first prompt, taller",
                                      k80x50,
                                      Shell::kThreeLines,
                                      Moment::kFirstPrompt,
                                      {{80, 60}, k80x50}},
                             SizeCase{"80x50 lines, second prompt, several steps",
                                      k80x50,
                                      Shell::kThreeLines,
                                      Moment::kSecondPrompt,
                                      {{80, 30}, {80, 12}, {100, 55}, k80x50}},
                             SizeCase{"80x50 lines, conversion, shorter",
                                      k80x50,
                                      Shell::kThreeLines,
                                      Moment::kConversion,
                                      {{80, 20}, k80x50}},
                             SizeCase{"80x50 full, first prompt, shorter",
                                      k80x50,
                                      Shell::kFullScreen,
                                      Moment::kFirstPrompt,
                                      {{80, 25}, k80x50}},
                             SizeCase{"80x50 full, second prompt, taller",
                                      k80x50,
                                      Shell::kFullScreen,
                                      Moment::kSecondPrompt,
                                      {{80, 60}, k80x50}}),
                         [](const auto& case_info) { return TestName(case_info.param.name); });

// Drawn anew after `fg`: the rows from the last banner on are exactly these,
// and right above the banner stands what the shell wrote meanwhile (no blank
// row between, and none of the run's lines).
::testing::AssertionResult DrawnRightBelowTheShell(const ScreenLines& pane,
                                                   const ScreenLines& stopped_at,
                                                   const ScreenLines& rows) {
  // Searched from the end, because the drawing made before the stop is still in the pane with a
  // banner of its own; the last one belongs to the drawing after `fg`.
  const auto banner = std::find(pane.rbegin(), pane.rend(), BannerRows()[0]);
  if (banner == pane.rend()) {
    return ::testing::AssertionFailure() << "no banner";
  }
  // base() of a reverse iterator points one past the element found, so one step back gives its
  // forward iterator. With the last banner at index 6, base() is at 7 and first at 6.
  const auto first = banner.base() - 1;
  // Everything from the banner to the pane's end must equal rows, with nothing after it. A caller
  // whose shell has already prompted again must take that row off first.
  if (!ScreenLines(first, pane.end()).empty() && ScreenLines(first, pane.end()) != rows) {
    return ::testing::AssertionFailure() << "the block is not the run's rows";
  }
  // What the pane showed at the stop, its last row (the shell's prompt) aside.
  if (pane.size() < stopped_at.size() ||
      !std::equal(stopped_at.begin(), stopped_at.end() - 1, pane.begin())) {
    return ::testing::AssertionFailure() << "what was shown at the stop changed";
  }
  // Starts at the row where the prompt stood at the stop, since `fg` was typed on that row and
  // changed it. With 9 rows at the stop the prompt is at index 8, so this takes index 8 up to, but
  // not including, the banner. The rows before it were compared above.
  const ScreenLines meanwhile(pane.begin() + static_cast<std::ptrdiff_t>(stopped_at.size()) - 1,
                              first);
  // At least the row with the typed `fg` must be here, and the last row must hold text: a blank
  // one would be a gap between the shell's output and the block.
  if (meanwhile.empty() || meanwhile.back().empty()) {
    return ::testing::AssertionFailure() << "a gap above the block";
  }
  // A row of the run found here would be a leftover of a drawing, for instance a second ".COM
  // file:prog" above the banner. Blank rows are passed over, as they cannot be told from the
  // shell's own. The drawing from before the stop is not searched: it rightly stays where it was.
  for (const auto& row : rows) {
    if (!row.empty() && std::find(meanwhile.begin(), meanwhile.end(), row) != meanwhile.end()) {
      return ::testing::AssertionFailure() << "\"" << row << "\" twice";
    }
  }
  return ::testing::AssertionSuccess();
}

// Apart from WindowSizes because the program must be run by an interactive shell, which takes the
// terminal back at the stop and writes rows of its own before `fg`.
class WindowSizesWhileStopped : public ::testing::TestWithParam<SizeCase> {};

// Stopped at the first prompt by an interactive shell with job control, the
// window resized, then `fg`.
TEST_P(WindowSizesWhileStopped, TheBlockStartsRightBelowTheShell) {
  const SizeCase& c = GetParam();
  TempDir dir;
  dir.Write("PROG.COM", ExampleProgram());
  // -i gives the shell a prompt and job control, without which `fg` would not work. PS1 is set so
  // that the prompt is the same everywhere and the test can wait for a row reading "$".
  TmuxSession tmux(c.start.columns, c.start.rows, dir.path(), "env PS1='$ ' sh -i");
  const auto type = [&](const std::string& line) {
    tmux.SendText(line);
    tmux.SendKeys({"Enter"});
  };
  // Nothing is typed until the shell shows its first prompt, so the pane starts out with that row
  // and no stray echo.
  ASSERT_TRUE(WaitUntil([&] { return tmux.WholePane() == ScreenLines{"$"}; }));
  type(ShellCommand(c.shell));
  // Started by a short name: the shell's job lines hold the command, and a
  // long path to the clone would wrap them.
  ASSERT_EQ(0, symlink(kBinary.c_str(), (dir / "zembrax").c_str()));
  // As in the other test, exec keeps the process number, so the signal below reaches the program
  // and not a shell around it. The single quotes leave $$ to the inner sh.
  type("sh -c 'echo $$ > pid; exec ./zembrax'");
  const int pid = WaitForPidFile(dir, "pid");
  // Must end the test here: kill with 0 would send SIGTSTP to the test's own process group and
  // stop the test run itself.
  ASSERT_NE(0, pid);
  ASSERT_TRUE(WaitUntil([&] { return CursorOnTheField(tmux, ".COM file:"); }));
  // Left without Enter, so the drawing after `fg` must bring back the half-typed answer as well as
  // the prompt.
  tmux.SendText("prog");
  ASSERT_TRUE(WaitUntil([&] { return CursorOnTheField(tmux, ".COM file:prog"); }));

  // Sent straight to the program's process, so the stop does not depend on how a Ctrl-Z typed at
  // its prompt would be read.
  kill(pid, SIGTSTP);
  ASSERT_TRUE(WaitForProcessState(pid, 'T'));
  ScreenLines stopped_at;
  // The process being stopped is not enough: the shell has to notice it, report the job and prompt
  // again. The pane is captured with that prompt as its last row, the form DrawnRightBelowTheShell
  // expects.
  ASSERT_TRUE(WaitUntil([&] {
    stopped_at = tmux.WholePane();
    return !stopped_at.empty() && stopped_at.back() == "$";
  })) << Show(stopped_at);
  // No waiting between the steps, unlike in the other test: a stopped program cannot draw, so
  // there is no redraw to wait for. Only the last size has to be reached before `fg`.
  for (const Size& size : c.steps) {
    Resize(tmux, size);
  }
  // tmux sets the terminal's size a moment after it is asked to; `fg` comes
  // once it has.
  const std::string tty = tmux.Tmux({"display-message", "-p", "-t", "0", "#{pane_tty}"});
  // In the form `stty size` prints, rows before columns: a last step of {80, 30} gives "30 80".
  const std::string final_size =
      std::to_string(c.steps.back().rows) + " " + std::to_string(c.steps.back().columns) + "\n";
  // Asks the pane's own terminal, by its device path, since that is where the program gets its
  // size from. With `fg` sent too early the program could draw for the old size and then again for
  // the new one.
  EXPECT_TRUE(WaitUntil([&] {
    return RunProgram("/bin/sh", {"-c", "stty size < " + tty}, dir.path()).output == final_size;
  }));
  // The shell continues the program in the foreground, and it draws its block anew below the line
  // just typed.
  type("fg");
  const ScreenLines rows = RunRows(Moment::kFirstPrompt);
  ScreenLines pane;
  // Both conditions are needed: the same last row was already shown before the stop, and the
  // cursor must have come back to the field before keys are sent.
  EXPECT_TRUE(WaitUntil([&] {
    pane = tmux.WholePane();
    return pane.back() == rows.back() && CursorOnTheField(tmux, ".COM file:prog");
  })) << Show(pane);
  EXPECT_TRUE(DrawnRightBelowTheShell(pane, stopped_at, rows)) << Show(pane);

  // The first Enter accepts "prog" as redrawn, the second takes the default PROG.BAS, so the run
  // ends with the rows FinishedRows lists for the first prompt.
  tmux.SendKeys({"Enter"});
  ASSERT_TRUE(WaitUntil([&] { return CursorOnTheField(tmux, ".BAS file[PROG.BAS]:"); }))
      << Show(tmux.Screen());
  tmux.SendKeys({"Enter"});
  // The program is a child of the pane's shell, which goes on running, so the test watches the
  // process's state here instead of waiting for the session to exit.
  EXPECT_TRUE(WaitForProcessState(pid, ' '));
  const ScreenLines finished = FinishedRows(Moment::kFirstPrompt);
  // When the shell has prompted again, the report is the last row but one. The size is checked
  // first so that the index cannot fall below 0.
  EXPECT_TRUE(WaitUntil([&] {
    pane = tmux.WholePane();
    return pane.size() >= 2 && pane[pane.size() - 2] == finished.back();
  })) << Show(pane);
  pane.pop_back();  // the shell's prompt
  // The same check with the whole run's rows: what stood in the pane at the stop and the shell's
  // rows since then must still be in place, and the block, now 8 rows long, must follow them
  // directly.
  EXPECT_TRUE(DrawnRightBelowTheShell(pane, stopped_at, finished)) << Show(pane);
  EXPECT_TRUE(ShowsRow(tmux.Screen(), finished.back())) << "the report in view";
  EXPECT_EQ(ExampleDataLines(), dir.Read("PROG.BAS"));
}

// Cases named "left so" end in another size than they started in, so the block is drawn after `fg`
// at a size the program has not had before. The others come back to the starting size, but the
// terminal has meanwhile moved or rewrapped its rows, so the place where the block stood at the
// stop may no longer hold.
INSTANTIATE_TEST_SUITE_P(Resized, WindowSizesWhileStopped,
                         ::testing::Values(SizeCase{"80x25 lines, shorter",
                                                    k80x25,
                                                    Shell::kThreeLines,
                                                    Moment::kStopped,
                                                    {{80, 12}, k80x25}},
                                           SizeCase{"80x25 lines, taller",
                                                    k80x25,
                                                    Shell::kThreeLines,
                                                    Moment::kStopped,
                                                    {{80, 40}, k80x25}},
                                           SizeCase{"80x25 lines, narrower",
                                                    k80x25,
                                                    Shell::kThreeLines,
                                                    Moment::kStopped,
                                                    {{60, 25}, k80x25}},
                                           SizeCase{"80x25 full, several steps",
                                                    k80x25,
                                                    Shell::kFullScreen,
                                                    Moment::kStopped,
                                                    {{80, 12}, {120, 40}, k80x25}},
                                           SizeCase{"80x24 lines, taller, left so",
                                                    k80x24,
                                                    Shell::kThreeLines,
                                                    Moment::kStopped,
                                                    {{80, 30}}},
                                           SizeCase{"80x10 lines, taller",
                                                    k80x10,
                                                    Shell::kThreeLines,
                                                    Moment::kStopped,
                                                    {{80, 25}, k80x10}},
                                           SizeCase{"120x40 lines, wider, left so",
                                                    k120x40,
                                                    Shell::kThreeLines,
                                                    Moment::kStopped,
                                                    {{132, 43}}},
                                           SizeCase{"120x40 full, shorter",
                                                    k120x40,
                                                    Shell::kFullScreen,
                                                    Moment::kStopped,
                                                    {{120, 20}, k120x40}},
                                           SizeCase{"80x50 lines, shorter, left so",
                                                    k80x50,
                                                    Shell::kThreeLines,
                                                    Moment::kStopped,
                                                    {{80, 25}}},
                                           SizeCase{"80x50 full, shorter",
                                                    k80x50,
                                                    Shell::kFullScreen,
                                                    Moment::kStopped,
                                                    {{80, 30}, k80x50}}),
                         [](const auto& case_info) { return TestName(case_info.param.name); });

}  // namespace
}  // namespace zembrax::testing
