// The example DOS program and the DATA lines it converts into.
#pragma once

#include <string>

namespace zembrax::testing {

// The bytes of examples/HELLO.COM.
std::string ExampleProgram();
// The DATA lines that converting it appends to an empty file.
std::string ExampleDataLines();

}  // namespace zembrax::testing
