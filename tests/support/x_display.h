// For tests: a private X server (Xvfb) on a free display, for terminals
// that need one, and how to start a program on it. The server ends when the
// object goes.
#pragma once

#include <sys/types.h>
#include <string>
#include <vector>

namespace zembrax::testing {

// True when program is an executable in a folder of PATH.
bool OnPath(const std::string& program);

// Starts arguments (the program first, looked up in PATH) with standard
// input and error on /dev/null and standard output on output (-1:
// /dev/null); on the display when one is given (":N"), with software
// rendering, LANG=C.UTF-8 and no LC_ALL. Its pid, or -1.
pid_t StartProgram(const std::vector<std::string>& arguments, int output,
                   const std::string& display = "");

// Sends SIGTERM to a program StartProgram started, waits for it, and sets
// pid to -1; nothing for -1.
void EndProgram(pid_t& pid);

class XDisplay {
 public:
  // Starts the server; a failure is recorded in the test, name() then empty.
  XDisplay();
  ~XDisplay() { EndProgram(server_); }
  XDisplay(const XDisplay&) = delete;
  XDisplay& operator=(const XDisplay&) = delete;

  const std::string& name() const { return name_; }

 private:
  pid_t server_ = -1;
  std::string name_;
};

}  // namespace zembrax::testing
