// The output side for a standard output that is no terminal: the printed
// bytes with CR LF line ends, and nothing for placing or the window.
#pragma once

#include <string>

#include "console/byte_sink.h"
#include "console/screen_mirror.h"

namespace zembrax {

class StreamMirror : public ScreenMirror {
 public:
  explicit StreamMirror(ByteSink& sink) : sink_(sink) {}

  void Character(std::uint8_t byte) override;
  void LineEnd() override;
  void BeforeScroll(const ScreenModel&, int, int) override {}
  // Writes what the operation printed.
  void Show(const ScreenModel& model) override;
  bool FollowsPlacement() const override { return false; }

 private:
  ByteSink& sink_;
  std::string pending_;
};

}  // namespace zembrax
