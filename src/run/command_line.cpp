#include "run/command_line.h"

#include "text/dos_text.h"

namespace zembrax {

std::string CommandLineText(int argc, const char* const* argv, HostEncoding encoding) {
  std::string text;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) {
      text += ' ';
    }
    text += argv[i];
  }
  return DosSpellingSubstituting(text, encoding);
}

std::string ReadCommandLine(const std::string& text) {
  // Kept: only leading blanks go (a tab stays), the text ends at CR or NUL, trailing blanks stay.
  std::string line = text.substr(std::min(text.find_first_not_of(' '), text.size()));
  line = line.substr(0, line.find_first_of(std::string("\r\0", 2)));
  return UpperCase(line);
}

bool AsksForHelp(const std::string& text) { return text == "--help"; }

bool AsksForVersion(const std::string& text) { return text == "--version"; }

}  // namespace zembrax
