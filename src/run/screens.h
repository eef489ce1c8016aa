// The fixed texts of the start-up screen.
#pragma once

#include <array>
#include <string_view>

namespace zembrax {

class Console;

// The five lines of help that a "?" on the command line asks for.
inline constexpr std::array<std::string_view, 5> kHelpLines = {
    "syntax: ZEMBRAX [.COM file] [.BAS file]",
    "info:   This converter translates .COM files into basic formated data lines.",
    "        You can append this lines on exsiting Quick Basic files or put it in",
    "        a new file.",
    "        For more help look command CALL ABSOLUTE in the QBasic Help.",
};

// The banner: the program's name and version, the maker's notice, an empty line.
void PrintBanner(Console& console);

// The help lines on the screen.
void PrintHelp(Console& console);

}  // namespace zembrax
