#include "support/scripted_keys.h"

#include <utility>

#include "console/console.h"

namespace zembrax {

ScriptedKeys::ScriptedKeys(std::initializer_list<std::string> keys) : keys_(keys) {}

ScriptedKeys::ScriptedKeys(std::vector<std::string> keys) : keys_(std::move(keys)) {}

std::string ScriptedKeys::PollKey() {
  if (next_ == keys_.size()) {
    throw EndOfInput{};
  }
  return keys_[next_++];
}

}  // namespace zembrax
