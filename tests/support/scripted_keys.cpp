/*
 * Plays back a list of keys through one index, which stays at the end, so each poll after the last
 * entry throws again.
 */
#include "support/scripted_keys.h"

#include <utility>

namespace zembrax {

ScriptedKeys::ScriptedKeys(std::initializer_list<std::string> keys) : keys_(keys) {}

ScriptedKeys::ScriptedKeys(std::vector<std::string> keys) : keys_(std::move(keys)) {}

std::string ScriptedKeys::PollKey() {
  if (next_ == keys_.size()) {
    throw EndOfInput{};
  }
  return keys_[next_++];
}

std::vector<std::string> Typed(const std::string& text) {
  std::vector<std::string> keys;
  for (const char c : text) {
    // Makes a string of one character.
    keys.emplace_back(1, c);
  }
  return keys;
}

}  // namespace zembrax
