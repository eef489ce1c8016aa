/*
 * Runs a console on a stream mirror and compares the exact text that reaches the sink. The tests
 * cover line ends, the fit rule and wrapping, and show that placing the cursor or setting the
 * window adds no output.
 */
#include "console/stream_mirror.h"

#include <gtest/gtest.h>

#include <string>

#include "channels/failure.h"
#include "console/console.h"
#include "console/scripted_keys.h"

namespace zembrax {
namespace {

class StreamConsoleTest : public ::testing::Test {
 protected:
  // The order matters: the mirror refers to the sink and the console to the keys and the mirror,
  // and members are built in the order they are declared.
  ScriptedKeys keys{};
  StringSink sink;
  StreamMirror mirror{sink};
  Console console{keys, &mirror};
};

TEST_F(StreamConsoleTest, RunLikeOutputIsByteForByteWithCrLf) {
  console.SetTextWindow(1, 25);
  console.PlaceCursor(1, std::nullopt);
  console.PrintLine("banner");
  console.PrintLine("");
  console.PrintText("ecode:");
  console.PrintNumber(53);
  // The byte B0 lies outside ASCII and must come out unchanged, not translated.
  console.PrintText("a\xb0z");
  EXPECT_EQ("banner\r\n\r\necode: 53 \r\na\xb0z", sink.text());
}

TEST_F(StreamConsoleTest, ColumnsAreCountedOnTheOutput) {
  console.PrintText(std::string(75, 'a'));
  console.PrintText("0123456789");  // fit rule: a line end first
  console.PrintLine("");
  console.PrintLine(std::string(100, 'b'));  // wraps after column 80
  console.PrintLine(std::string(80, 'c'));   // exactly one row, one line end
  console.PrintLine("end");
  EXPECT_EQ(std::string(75, 'a') + "\r\n0123456789\r\n" + std::string(80, 'b') + "\r\n" +
                std::string(20, 'b') + "\r\n" + std::string(80, 'c') + "\r\nend\r\n",
            sink.text());
  EXPECT_EQ(std::string::npos, sink.text().find('\x1b'));
}

TEST_F(StreamConsoleTest, PlacingAndTheWindowEmitNothingAndMoveNothing) {
  console.PrintText("abc");
  console.SetTextWindow(1, 99);
  console.PlaceCursor(10, 70, 1, 11, 12);
  EXPECT_EQ(4, console.CursorColumn());
  // The 3 bytes printed before and these 77 make exactly 80, so no line end appears. Had the
  // placement to column 70 counted, the fit rule would have put one in front.
  console.PrintText(std::string(77, 'x'));
  EXPECT_EQ("abc" + std::string(77, 'x'), sink.text());
  EXPECT_THROW(console.PlaceCursor(0, 1), Failure) << "placement values are still checked";
}

}  // namespace
}  // namespace zembrax
