// Names for parameterised cases, made from the sentence that describes them.
#pragma once

#include <cctype>
#include <string>

namespace zembrax::testing {

// The situation with every character GoogleTest refuses in a name made "_".
inline std::string TestName(std::string situation) {
  for (char& c : situation) {
    if (std::isalnum(static_cast<unsigned char>(c)) == 0) {
      c = '_';
    }
  }
  return situation;
}

}  // namespace zembrax::testing
