// What an output side sees of the screen model: the bytes and line ends as
// they are made, each scroll before it happens, and the end of an operation.
#pragma once

#include <cstdint>

namespace zembrax {

class ScreenModel;

class ScreenMirror {
 public:
  virtual ~ScreenMirror() = default;
  // A byte has been written at the cursor.
  virtual void Character(std::uint8_t byte) = 0;
  // A line end is made (also the one a pending wrap makes).
  virtual void LineEnd() = 0;
  // Rows top..bottom are about to move up by one; the model still shows them.
  virtual void BeforeScroll(const ScreenModel& model, int top, int bottom) = 0;
  // A console operation has finished: show the model as it now stands.
  virtual void Show(const ScreenModel& model) = 0;
  // False for an output that only follows the printed bytes: placing the
  // cursor and setting the window then leave the model's position alone.
  virtual bool FollowsPlacement() const = 0;
};

}  // namespace zembrax
