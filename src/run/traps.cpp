#include "run/traps.h"

#include "console/console.h"
#include "errors/error_table.h"

namespace zembrax {
namespace {

const char* StageLine(Stage failed) {
  switch (failed) {
    case stage::kOpenInput:
      return "error in .COM file !";
    case stage::kOpenOutput:
      return "error in .BAS file !";
    case stage::kTransfer:
      return "error by data transfer !";
    case stage::kCloseOutput:
      return "error by closing .BAS file !";
    case stage::kCloseInput:
      return "error by closing .COM file !";
    default:
      // Kept: spelt so, for a failure before the first stage.
      return "unfed error";
  }
}

// A failure's line, then "ecode:" with the number on the line below.
void PrintWithCode(const char* line, int error_number, Console& console) {
  console.PrintLine(line);
  console.PrintText("ecode:");
  console.PrintNumber(static_cast<std::int16_t>(error_number));
}

}  // namespace

void FailureTraps::Report(int error_number, Stage stage, Console& console) {
  const Trap trap = armed_;
  StopTrapping();
  switch (trap) {
    case Trap::kInitial:
      ReportAsInitialTrap(error_number, console);
      break;
    case Trap::kPreCheck:
      console.PrintLine("incorrect .BAS file !");
      break;
    case Trap::kStaged:
      PrintWithCode(StageLine(stage), error_number, console);
      break;
    case Trap::kNone:
      break;
  }
}

// Kept: any 5 or 7 gets its message, whatever step raised it.
void ReportAsInitialTrap(int error_number, Console& console) {
  if (error_number == kIllegalFunctionCall) {
    console.PrintLine("vga card required !");
  } else if (error_number == kOutOfMemory) {
    console.PrintLine(kNotEnoughMemory);
  } else {
    console.PrintText("undef error:");
    console.PrintNumber(static_cast<std::int16_t>(error_number));
  }
}

void ReportFailureAtEnd(int error_number, Console& console) {
  PrintWithCode("error by closing files !", error_number, console);
}

}  // namespace zembrax
