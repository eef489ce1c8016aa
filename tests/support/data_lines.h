// Reading a conversion's DATA lines back into the bytes they name.
#pragma once

#include <string>

namespace zembrax::testing {

// The bytes that DATA lines name, twenty items a line and CR LF line ends,
// failing the test at the first place that breaks the line format; returns
// what was read up to there.
std::string BytesOfDataLines(const std::string& lines);

}  // namespace zembrax::testing
