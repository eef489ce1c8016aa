// The message a failed run ended with, read off the screen it was printed on.
#include "run/last_message.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "console/console.h"
#include "run/traps.h"
#include "support/scripted_keys.h"

namespace zembrax {
namespace {

// Each case prints to a console of its own and compares what is read back from its screen model.
// The failure reports come from the functions in run/traps.h, so a change to their wording or line
// breaks shows up here.
TEST(LastMessage, IsTheMessageThatEndedTheRunOnOneLine) {
  const struct {
    const char* what;
    int start_row;
    std::function<void(Console&)> print;
    const char* message;
  } cases[] = {
      {"a message of one line", 3,
       [](Console& console) { console.PrintLine("incorrect .BAS file !"); },
       "incorrect .BAS file !"},
      {"the ecode on the line below its message", 3,
       [](Console& console) { ReportFailureAtEnd(61, console); },
       "error by closing files ! ecode: 61"},
      {"a number on the message's own line", 3,
       [](Console& console) { ReportAsInitialTrap(12, console); }, "undef error: 12"},
      // The window's bottom row: each line end scrolls the message up.
      {"printed at the bottom of the window", 24,
       [](Console& console) {
         // This row ends up right above the two-row report and must not be joined to it: only the
         // row before "ecode:" belongs to the message.
         console.PrintLine("translating in file PROG.BAS...");
         ReportFailureAtEnd(57, console);
       },
       "error by closing files ! ecode: 57"},
      {"only the last of two messages", 3,
       [](Console& console) {
         // The second message does not start with "ecode:", so the row above it is left out.
         console.PrintLine(".COM File not found !");
         console.PrintLine("no .COM file !");
       },
       "no .COM file !"},
      {"nothing printed on the first row", 1, [](Console&) {}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedKeys keys{};
    // Built anew for each case, so no rows remain from the one before.
    Console console(keys, nullptr, {.row = c.start_row, .column = 1});
    c.print(console);
    EXPECT_EQ(c.message, LastMessage(console.model()));
  }
}

}  // namespace
}  // namespace zembrax
