// What a screen mirror sees of the screen model: each byte and line end as it
// is made, each scroll before it happens, the end of every operation, and
// the moments when what was done must be seen.
#pragma once

namespace zembrax {

class ScreenModel;

class ScreenMirror {
 public:
  virtual ~ScreenMirror() = default;

  // Called by the console, before an operation:

  // A console operation is about to change the model; Show follows, also
  // when it fails.
  virtual void BeforeOperation(const ScreenModel& model) = 0;

  // Called by the screen model, in the middle of an operation:

  // A byte has been written into the cell at row, column.
  virtual void Printed(const ScreenModel& model, int row, int column) = 0;
  // A line end is about to leave the cursor's row (also the one a pending
  // wrap makes); the model still shows the cursor there.
  virtual void LineEnd(const ScreenModel& model) = 0;
  // Rows top..bottom are about to move up by one; the model still shows them.
  virtual void BeforeScroll(const ScreenModel& model, int top, int bottom) = 0;

  // Called by the console, after an operation and between operations:

  // A console operation has finished (also one that failed).
  virtual void Show(const ScreenModel& model) = 0;
  // The program is about to poll or wait for a key: all it did so far must be seen.
  virtual void BeforeKey(const ScreenModel& model) = 0;
  // The run is over: nothing may stay held back.
  virtual void Close(const ScreenModel& model) = 0;
};

}  // namespace zembrax
