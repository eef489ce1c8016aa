// Keys for tests: a fixed list handed out one per poll, then the end of input.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <vector>

#include "console/key_source.h"

namespace zembrax {

class ScriptedKeys : public KeySource {
 public:
  // Each entry is what one poll returns: "" (no key yet), one character, or
  // ScanKey(kDelete) (console/scan_codes.h) for a key with a scan code.
  ScriptedKeys(std::initializer_list<std::string> keys);
  explicit ScriptedKeys(std::vector<std::string> keys);

  // The next entry; after the last one throws EndOfInput.
  std::string PollKey() override;
  // Never waits.
  void WaitForKey() override {}
  // How many entries PollKey has handed out.
  std::size_t used() const { return next_; }

 private:
  std::vector<std::string> keys_;
  std::size_t next_ = 0;
};

// Every character of text as one key, one poll each.
std::vector<std::string> Typed(const std::string& text);

}  // namespace zembrax
