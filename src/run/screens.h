// The fixed texts of the start-up screen.
#pragma once

namespace zembrax {

class Console;

// The banner: the program's name and version, the maker's notice, an empty line.
void PrintBanner(Console& console);

// The five lines of help that a "?" on the command line asks for.
void PrintHelp(Console& console);

}  // namespace zembrax
