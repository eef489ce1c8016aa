/*
 * Checks the transcript that a Console driving a StreamMirror leaves in a string sink. The tests
 * print, place the cursor and wait for keys, then compare the sink's whole text. Much depends on
 * whether the cursor is shown: a row left by a line end is then held, since an editor may return
 * to it, while a hidden cursor lets it be written when the operation ends. Close writes what is
 * still open, so most expected texts include a last row that no line end finished.
 */
#include "terminal/drawing/stream_mirror.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "console/console.h"
#include "errors/failure.h"
#include "support/scripted_keys.h"
#include "support/string_sink.h"

namespace zembrax {
namespace {

// The cursor shown at row, column, shaped as the line editor shows it at a
// prompt.
void ShowCursorAt(Console& console, int row, int column) {
  // Visibility 1 makes StreamMirror::Show hold a row left by a line end, which the redraw cases
  // need in order to go back to it.
  console.PlaceCursor(
      {.row = row, .column = column, .visibility = 1, .start_line = 11, .stop_line = 12});
}

class StreamConsoleTest : public ::testing::Test {
 protected:
  // The order of these members matters: the mirror refers to sink, and the console to keys and the
  // mirror, so each is built before its user and outlives it.
  ScriptedKeys keys{};
  StringSink sink;
  StreamMirror mirror{sink};
  Console console{keys, &mirror};
};

TEST_F(StreamConsoleTest, RunLikeOutputIsByteForByteWithLf) {
  console.SetTextWindow(1, 25);
  console.PlaceCursor({.row = 1});
  console.PrintLine("banner");
  console.PrintLine("");
  console.PrintText("ecode:");
  // Prints a blank, 53 and a blank, then ends the line. The last blank is in column 10, left of
  // the cursor in column 11, so it counts as text and is kept.
  console.PrintNumber(53);
  // The byte B0 reaches the transcript unconverted. The z also ends the hex escape; a digit or a
  // letter from a to f there would be read as part of it.
  console.PrintText("a\xb0z");
  EXPECT_EQ("banner\n\necode: 53 \n", sink.text()) << "the cursor's row is still open";
  console.Close();
  EXPECT_EQ("banner\n\necode: 53 \na\xb0z\n", sink.text()) << "the last row ends too";
}

TEST_F(StreamConsoleTest, ColumnsAreCountedOnTheOutput) {
  console.PrintText(std::string(75, 'a'));
  // 75 + 10 = 85 columns would not fit in 80, so the text moves whole to the next row instead of
  // being split.
  console.PrintText("0123456789");  // fit rule: a line end first
  console.PrintLine("");
  console.PrintLine(std::string(100, 'b'));  // wraps after column 80
  console.PrintLine(std::string(80, 'c'));   // exactly one row, one line end
  console.PrintLine("end");
  EXPECT_EQ(std::string(75, 'a') + "\n0123456789\n" + std::string(80, 'b') + "\n" +
                std::string(20, 'b') + "\n" + std::string(80, 'c') + "\nend\n",
            sink.text());
  EXPECT_EQ(std::string::npos, sink.text().find('\x1b'));
}

// Each row once, as it stands when the cursor leaves it: at a line end, a
// scroll or a placement on another row, and at the end the cursor's row.
TEST(StreamTranscript, EachRowIsWrittenOnceWhenTheCursorLeavesIt) {
  struct Case {
    const char* name;
    std::function<void(Console&)> operations;
    std::string output;
  };
  const std::vector<Case> cases = {
      {"a placement within the row writes nothing",
       [](Console& c) {
         c.PrintText("abcdef");
         c.PlaceCursor({.row = 1, .column = 3});
         // The X is in column 3, but printed_to stays max(6, 3) = 6, so def is still written.
         c.PrintText("X");
       },
       "abXdef\n"},
      {"a placement on another row ends the row",
       [](Console& c) {
         c.PrintText("abc");
         c.PlaceCursor({.row = 5, .column = 10});
         // A row is written from column 1, so the nine cells passed over come out as blanks before
         // the x.
         c.PrintText("x");
       },
       "abc\n" + std::string(9, ' ') + "x\n"},
      {"a row left by a placement with nothing printed makes no line",
       [](Console& c) {
         c.PlaceCursor({.row = 5, .column = 1});
         // Row 5 is left with printed_to 0, so Follow drops it without a write. A line end, as in
         // the next case, writes its row even then.
         c.PlaceCursor({.row = 7, .column = 1});
         c.PrintText("z");
       },
       "z\n"},
      {"a row left by a line end with nothing printed is an empty line",
       [](Console& c) {
         c.PrintLine("");
         c.PrintText("z");
       },
       "\nz\n"},
      {"printed blanks count, cells only passed over do not",
       [](Console& c) {
         c.PrintText("ab ");
         // With the cursor in column 20 the row ends at min(3, max(2, 19)) = 3: the printed blank
         // is kept and nothing is added up to the cursor.
         c.PlaceCursor({.row = 1, .column = 20});
       },
       "ab \n"},
      {"a row taken up again is written from what is printed on it now",
       [](Console& c) {
         c.PrintLine("abc");
         c.PlaceCursor({.row = 1, .column = 1});
         // The screen row now reads Xbc, but its new record has printed_to 1, so bc is not written
         // a second time.
         c.PrintText("X");
       },
       "abc\nX\n"},
      {"an editor's redraws, a line end and back each time, make one line",
       [](Console& c) {
         c.PrintText("name:");
         ShowCursorAt(c, 1, 6);
         c.PrintLine("ab");
         c.PlaceCursor({.row = 1, .column = 8});
         c.PlaceCursor({.row = 1, .column = 6});
         // The blank wipes the b in column 7. With the cursor then back in column 7, the row ends
         // at min(7, max(6, 6)) = 6, which gives name:a.
         c.PrintLine("a ");
         c.PlaceCursor({.row = 1, .column = 7});
         // Hiding the cursor ends the edit: the row left by the next line end is written at once,
         // not held for a return.
         c.PlaceCursor({.row = 1, .column = 7, .visibility = 0});
         c.PrintLine("");
         c.PrintText("next");
       },
       "name:a\nnext\n"},
      {"blanks past the cursor only erased: a wiped field",
       [](Console& c) {
         c.PrintText("name:");
         ShowCursorAt(c, 1, 6);
         c.PrintLine("abc");
         ShowCursorAt(c, 1, 6);
         c.PrintLine(std::string(10, ' '));
         // The blanks reach column 15, but the cursor is back in column 6, so the row ends at
         // min(15, max(5, 5)) = 5.
         c.PlaceCursor({.row = 1, .column = 6, .visibility = 0});
         c.PrintLine("");
       },
       "name:\n"},
      {"a blank before the cursor is text, the erasing one after it is not",
       [](Console& c) {
         c.PrintText("name:");
         ShowCursorAt(c, 1, 6);
         c.PrintLine("a b");
         ShowCursorAt(c, 1, 6);
         c.PrintLine("a  ");
         // Column 7 is left of the cursor and column 8 is not: min(8, max(6, 7)) = 7 keeps exactly
         // one of the two blanks.
         c.PlaceCursor({.row = 1, .column = 8, .visibility = 0});
         c.PrintLine("");
       },
       "name:a \n"},
      {"a line end at the window's bottom scrolls, each row once",
       [](Console& c) {
         c.SetTextWindow(1, 2);
         c.PrintLine("one");
         // The line end scrolls this row from 2 to 1. BeforeScroll lowers the held row's number
         // with it, so its text is read from row 1 once three is printed.
         c.PrintLine("two");
         c.PrintLine("three");
       },
       "one\ntwo\nthree\n"},
      {"a prompt moved up by a scroll and answered there is one line",
       [](Console& c) {
         c.SetTextWindow(1, 25);
         c.PlaceCursor({.row = 25, .column = 1});
         c.PrintText("name:");
         // The prompt moves from row 25 to 24 and is marked scrolled, which keeps Show from
         // writing it although the cursor is not shown yet.
         c.PrintLine("");
         ShowCursorAt(c, 24, 6);
         c.PrintLine("x");
         c.PlaceCursor({.row = 24, .column = 7});
         c.PlaceCursor({.row = 24, .column = 7, .visibility = 0});
         c.PrintLine("");
       },
       "name:x\n"},
      {"a row that scrolls out of a one-row window is written at once",
       [](Console& c) {
         // With the cursor shown, Show would hold the row, so BeforeScroll has to write it before
         // its cells are lost.
         c.PlaceCursor({.row = 1, .column = 1, .visibility = 1});
         c.SetTextWindow(1, 1);
         c.PrintLine("a");
         c.PrintText("b");
       },
       "a\nb\n"},
      {"the wrap after column 80 ends the row",
       [](Console& c) { c.PrintText(std::string(81, 'x')); }, std::string(80, 'x') + "\nx\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Built anew for each case, so that no cursor position, window or held row carries over.
    ScriptedKeys keys{};
    StringSink sink;
    StreamMirror mirror(sink);
    Console console(keys, &mirror);
    c.operations(console);
    console.Close();
    EXPECT_EQ(c.output, sink.text());
    console.Close();
    EXPECT_EQ(c.output, sink.text()) << "a second close writes nothing";
  }
}

// For a terminal that cannot place its cursor: what stands left of the
// cursor when the program first waits for a key on a row is written then,
// the rest of the row once the cursor leaves it.
TEST(StreamTranscript, PromptsComeBeforeTheirAnswersWhereAsked) {
  struct Case {
    const char* name;
    // Operations; wait() waits for a key and notes what was written by then.
    std::function<void(Console&, const std::function<void()>& wait)> operations;
    // The whole text written so far at each wait, not just the addition: an entry equal to the one
    // before shows that the wait wrote nothing.
    std::vector<std::string> written_at_waits;
    std::string output;
  };
  const std::vector<Case> cases = {
      {"the prompt, then the answer with its line end",
       [](Console& c, const std::function<void()>& wait) {
         c.PrintText("name:");
         ShowCursorAt(c, 1, 6);
         // Writes min(5, 6 - 1) = 5 columns, the prompt, and notes them in written_to, so the
         // answer later starts from column 6.
         wait();
         c.PrintText("ab");
         wait();
         c.PrintLine("");
       },
       {"name:", "name:"},
       "name:ab\n"},
      {"the row a line end left is seen before the wait",
       [](Console& c, const std::function<void()>& wait) {
         ShowCursorAt(c, 1, 1);
         c.PrintLine("top");
         // The shown cursor has held this row until now; BeforeKey writes it with its line end.
         wait();
         c.PrintText("z");
       },
       {"top\n"},
       "top\nz\n"},
      {"an editor's redraws after the prompt is shown",
       [](Console& c, const std::function<void()>& wait) {
         c.PrintText("name:");
         ShowCursorAt(c, 1, 6);
         wait();
         c.PrintLine("ab");
         // Going back before the wait matters: with the cursor still on row 2, BeforeKey would
         // write row 1 as finished and split the line.
         c.PlaceCursor({.row = 1, .column = 8});
         wait();
         c.PlaceCursor({.row = 1, .column = 6});
         c.PrintLine("a ");
         c.PlaceCursor({.row = 1, .column = 7});
         wait();
         c.PlaceCursor({.row = 1, .column = 7, .visibility = 0});
         c.PrintLine("");
         c.PrintText("next");
       },
       {"name:", "name:", "name:"},
       "name:a\nnext\n"},
      {"a prompt moved up by a scroll and answered there",
       [](Console& c, const std::function<void()>& wait) {
         c.SetTextWindow(1, 25);
         c.PlaceCursor({.row = 25, .column = 1});
         c.PrintText("name:");
         c.PrintLine("");
         ShowCursorAt(c, 24, 6);
         // The row's record followed the scroll, so the prompt is read from row 24, not from row
         // 25 where it was printed.
         wait();
         c.PrintLine("x");
         c.PlaceCursor({.row = 24, .column = 7});
         c.PlaceCursor({.row = 24, .column = 7, .visibility = 0});
         c.PrintLine("");
       },
       {"name:"},
       "name:x\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedKeys keys{};
    StringSink sink;
    StreamMirror mirror(sink, StreamMirror::Prompts::kBeforeAnswer);
    Console console(keys, &mirror);
    std::vector<std::string> written_at_waits;
    c.operations(console, [&] {
      console.WaitForKey();
      written_at_waits.push_back(sink.text());
    });
    console.Close();
    EXPECT_EQ(c.written_at_waits, written_at_waits);
    EXPECT_EQ(c.output, sink.text());
  }
}

TEST_F(StreamConsoleTest, RowsLeftByALineEndAreWrittenWhenTheOperationEnds) {
  // So a run that is killed during the conversion has shown its progress line.
  console.PrintLine("translating");
  console.PrintLine("");
  // Compared without a Close, so the text can only come from the operations themselves.
  EXPECT_EQ("translating\n\n", sink.text());
}

TEST_F(StreamConsoleTest, PlacementValuesAreStillChecked) {
  // Rows count from 1 to 25, so 0 here and 26 below are the nearest values outside.
  EXPECT_THROW(console.PlaceCursor({.row = 0, .column = 1}), Failure);
  EXPECT_THROW(console.SetTextWindow(1, 26), Failure);
}

}  // namespace
}  // namespace zembrax
