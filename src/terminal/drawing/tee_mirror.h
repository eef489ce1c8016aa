// One screen shown on two mirrors: the terminal the keys come from and a
// transcript for the redirected standard output (`zembrax | tee log`).
#pragma once

#include "console/screen_mirror.h"

namespace zembrax {

class TeeMirror : public ScreenMirror {
 public:
  TeeMirror(ScreenMirror& first, ScreenMirror& second) : first_(first), second_(second) {}

  void BeforeOperation(const ScreenModel& model) override {
    first_.BeforeOperation(model);
    second_.BeforeOperation(model);
  }
  void Printed(const ScreenModel& model, int row, int column) override {
    first_.Printed(model, row, column);
    second_.Printed(model, row, column);
  }
  void LineEnd(const ScreenModel& model) override {
    first_.LineEnd(model);
    second_.LineEnd(model);
  }
  void BeforeScroll(const ScreenModel& model, int top, int bottom) override {
    first_.BeforeScroll(model, top, bottom);
    second_.BeforeScroll(model, top, bottom);
  }
  void Show(const ScreenModel& model) override {
    first_.Show(model);
    second_.Show(model);
  }
  void BeforeKey(const ScreenModel& model) override {
    first_.BeforeKey(model);
    second_.BeforeKey(model);
  }
  void Close(const ScreenModel& model) override {
    first_.Close(model);
    second_.Close(model);
  }

 private:
  ScreenMirror& first_;
  ScreenMirror& second_;
};

}  // namespace zembrax
