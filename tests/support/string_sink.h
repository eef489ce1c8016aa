// For tests: a byte sink that keeps what is written, whole and write by
// write, and shows each write on a fake terminal where it is given one.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "support/fake_terminal.h"
#include "terminal/drawing/byte_sink.h"

namespace zembrax {

class StringSink : public ByteSink {
 public:
  StringSink() = default;
  explicit StringSink(FakeTerminal& terminal) : terminal_(&terminal) {}

  void Write(std::string_view bytes) override {
    text_ += bytes;
    writes_.emplace_back(bytes);
    if (terminal_ != nullptr) {
      terminal_->Feed(bytes);
    }
  }
  // Everything written, in one string.
  const std::string& text() const { return text_; }
  // Each write apart, in order.
  const std::vector<std::string>& writes() const { return writes_; }

 private:
  FakeTerminal* terminal_ = nullptr;
  std::string text_;
  std::vector<std::string> writes_;
};

}  // namespace zembrax
