// The screen's bytes on their way to a descriptor: written at once, or
// deferred until the run is over.
#pragma once

#include <string>
#include <string_view>

#include "terminal/drawing/byte_sink.h"

namespace zembrax {

class FdSink : public ByteSink {
 public:
  explicit FdSink(int fd) : fd_(fd) {}
  // A stream left non-blocking by the caller waits for room rather than
  // drop bytes; with nowhere left to show the screen the run goes on.
  void Write(std::string_view bytes) override;
  // Some of the bytes could not be written.
  bool lost() const { return lost_; }

 private:
  int fd_;
  bool lost_ = false;
};

// Bytes kept until the run is over, then written to the sink: a transcript
// whose reader may show it on the terminal where the screen is drawn (tee
// does) comes after the screen, never into it.
class DeferredSink : public ByteSink {
 public:
  explicit DeferredSink(ByteSink& sink) : sink_(sink) {}
  void Write(std::string_view bytes) override { deferred_.append(bytes); }
  // Writes what was deferred.
  void Flush();

 private:
  ByteSink& sink_;
  std::string deferred_;
};

}  // namespace zembrax
