// The console of the running process on its standard input and output:
// a terminal side or a stream side for each, chosen here, with the terminal
// taken over for the run and given back when this object goes (or on a
// signal, exit or escaping exception).
#pragma once

#include <memory>

#include "console/console.h"
#include "text/host_encoding.h"

namespace zembrax {

// What the console is made of for one case of terminal or stream on the
// standard input and output (host_console.cpp).
class HostConsoleParts;

class HostConsole {
 public:
  // Built once in main(), before anything is printed; the encoding says
  // whether the terminal shows and sends UTF-8. When the names are asked
  // (none on the command line), keys come from a terminal and the standard
  // output is redirected, the screen is shown on the keys' terminal too.
  HostConsole(HostEncoding encoding, bool names_asked);
  // Finishes, if that was not done yet.
  ~HostConsole();
  HostConsole(const HostConsole&) = delete;
  HostConsole& operator=(const HostConsole&) = delete;

  // The console every part of the run uses.
  Console& console();
  // Writes what the screen mirror still holds, then gives the terminal back
  // (modes, scroll region, autowrap, cursor), once. Answers whether every
  // byte of the screen could be written.
  bool Finish();

 private:
  std::unique_ptr<HostConsoleParts> parts_;
  bool finished_ = false;
};

}  // namespace zembrax
