#include "run/screens.h"

#include <string>

#include "console/console.h"

namespace zembrax {

void PrintBanner(Console& console) {
  console.PrintLine("ZEMBRAX Converter, Version " ZEMBRAX_VERSION);
  console.PrintLine("Free software by the ZEMBRAX developers, for keeping BASIC programs alive.");
  console.PrintLine("");
}

// Kept letter for letter, "formated", "exsiting" and "this lines" included.
void PrintHelp(Console& console) {
  for (const std::string_view line : kHelpLines) {
    console.PrintLine(std::string(line));
  }
}

}  // namespace zembrax
