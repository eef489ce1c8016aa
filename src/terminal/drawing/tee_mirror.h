// One screen shown on two mirrors: the terminal the keys come from and a
// transcript for the redirected standard output (`zembrax | tee log`).
#pragma once

#include <type_traits>

#include "console/screen_mirror.h"

namespace zembrax {

class TeeMirror : public ScreenMirror {
 public:
  TeeMirror(ScreenMirror& first, ScreenMirror& second) : first_(first), second_(second) {}

  void BeforeOperation(const ScreenModel& model) override {
    Both(&ScreenMirror::BeforeOperation, model);
  }
  void Printed(const ScreenModel& model, int row, int column) override {
    Both(&ScreenMirror::Printed, model, row, column);
  }
  void LineEnd(const ScreenModel& model) override { Both(&ScreenMirror::LineEnd, model); }
  void BeforeScroll(const ScreenModel& model, int top, int bottom) override {
    Both(&ScreenMirror::BeforeScroll, model, top, bottom);
  }
  void Show(const ScreenModel& model) override { Both(&ScreenMirror::Show, model); }
  void BeforeKey(const ScreenModel& model) override { Both(&ScreenMirror::BeforeKey, model); }
  void Close(const ScreenModel& model) override { Both(&ScreenMirror::Close, model); }

 private:
  // The call on the first mirror, then on the second.
  template <typename... Args>
  void Both(void (ScreenMirror::*call)(Args...), std::type_identity_t<Args>... args) {
    (first_.*call)(args...);
    (second_.*call)(args...);
  }

  ScreenMirror& first_;
  ScreenMirror& second_;
};

}  // namespace zembrax
