// For tests: a byte sink that collects what is written.
#pragma once

#include <string>
#include <string_view>

#include "terminal/byte_sink.h"

namespace zembrax {

class StringSink : public ByteSink {
 public:
  void Write(std::string_view bytes) override { text_ += bytes; }
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

}  // namespace zembrax
