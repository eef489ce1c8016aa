/*
 * The tests' side of the exchange with the probe: steps go out as one quoted command line, and its
 * state comes back through a file that is polled for and parsed.
 */
#include "probe_dump.h"

#include <gtest/gtest.h>

#include <sstream>
#include <thread>

#include "support/tmux.h"

namespace zembrax::testing {

ProbeDump ReadProbeDump(const TempDir& directory, const std::string& name) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!directory.Exists(name) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ProbeDump dump;
  if (!directory.Exists(name)) {
    ADD_FAILURE() << "the probe wrote no dump";
    return dump;
  }
  // The probe writes a ".part" file and renames it, so a file under this name is already complete.
  std::istringstream text(directory.Read(name));
  std::string word;
  int visible = 0;
  text >> word >> dump.pid >> word >> dump.cursor_row >> dump.cursor_column >> visible;
  dump.cursor_visible = visible == 1;
  std::string line;
  // Extraction stops before the cursor line's newline; this call consumes it, so the next reads
  // "failures 5", kept as " 5".
  std::getline(text, line);
  std::getline(text, line);
  dump.failures = line.substr(std::string("failures").size());
  while (std::getline(text, line)) {
    dump.rows.push_back(line);
  }
  EXPECT_EQ(25U, dump.rows.size());
  return dump;
}

std::string ProbeCommand(const std::string& dump_path, const std::vector<std::string>& steps) {
  std::string command = ShellQuoted(CONSOLE_PROBE) + " " + ShellQuoted(dump_path);
  for (const auto& step : steps) {
    command += " " + ShellQuoted(step);
  }
  return command;
}

}  // namespace zembrax::testing
