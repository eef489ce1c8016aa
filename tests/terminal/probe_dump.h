// Reading what the console probe wrote of its screen model.
#pragma once

#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace zembrax::testing {

struct ProbeDump {
  int pid = 0;
  int cursor_row = 0;     // as shown: 1-25
  int cursor_column = 0;  // as shown: 1-80
  bool cursor_visible = false;
  std::string failures;           // error numbers of refused operations, " 5 5"
  std::vector<std::string> rows;  // 25 rows of glyphs, trailing blanks removed
};

// Waits for the dump file in the directory, then reads it.
ProbeDump ReadProbeDump(const TempDir& directory, const std::string& name);

// The probe's path and arguments as one shell command line.
std::string ProbeCommand(const std::string& dump_path, const std::vector<std::string>& steps);

}  // namespace zembrax::testing
