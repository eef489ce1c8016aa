#include "run/screens.h"

#include "console/console.h"

namespace zembrax {

void PrintBanner(Console& console) {
  console.PrintLine("ZEMBRAX Converter, Version 2.1");
  console.PrintLine("Free software by the ZEMBRAX developers, for keeping BASIC programs alive.");
  console.PrintLine("");
}

// Kept letter for letter, "formated", "exsiting" and "this lines" included.
void PrintHelp(Console& console) {
  console.PrintLine("syntax: ZEMBRAX [.COM file] [.BAS file]");
  console.PrintLine("info:   This converter translates .COM files into basic formated data lines.");
  console.PrintLine("        You can append this lines on exsiting Quick Basic files or put it in");
  console.PrintLine("        a new file.");
  console.PrintLine("        For more help look command CALL ABSOLUTE in the QBasic Help.");
}

}  // namespace zembrax
