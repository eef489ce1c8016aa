/*
 * Screen changes run through Operate, which takes the owner's turn, lets the mirror act first,
 * changes the model and then has the mirror show it. Key calls and Close take the same turn but
 * only notify the mirror, without starting a model operation. Cursor queries read the model
 * directly and take no turn. Mirror and owner may each be null, and their steps are then skipped.
 */
#include "console/console.h"

#include <string>

#include "console/screen_mirror.h"
#include "console/screen_owner.h"

namespace zembrax {
namespace {

// Kept: a blank in the sign's place and one blank after the digits.
std::string NumberText(std::int16_t number) {
  // Widened to int so that negating -32768 gives 32768, which int16_t cannot hold; 5 becomes " 5 "
  // and -7 becomes "-7 ".
  const int value = number;
  std::string text(1, value < 0 ? '-' : ' ');
  text += std::to_string(value < 0 ? -value : value);
  text += ' ';
  return text;
}

// The screen's turn, taken for one console call and given back however the
// call ends.
class ScreenTurn {
 public:
  explicit ScreenTurn(ScreenOwner* owner) : owner_(owner) {
    if (owner_ != nullptr) {
      owner_->lock();
    }
  }
  ~ScreenTurn() {
    if (owner_ != nullptr) {
      owner_->unlock();
    }
  }
  // A copy would unlock the same owner a second time.
  ScreenTurn(const ScreenTurn&) = delete;
  ScreenTurn& operator=(const ScreenTurn&) = delete;

 private:
  ScreenOwner* owner_;
};

}  // namespace

// Keys, mirror and owner are borrowed, so they must outlive the console.
Console::Console(KeySource& keys, ScreenMirror* mirror, const ScreenStart& start,
                 ScreenOwner* owner)
    : keys_(keys), mirror_(mirror), owner_(owner), model_(start, mirror) {}

template <typename Operation>
void Console::Operate(Operation operation) {
  // Declared first, so the turn is released only after the last Show, also when the operation
  // throws.
  const ScreenTurn turn(owner_);
  if (mirror_ != nullptr) {
    mirror_->BeforeOperation(model_);
  }
  try {
    model_.BeginOperation();
    operation();
  } catch (...) {
    // A refused operation changed nothing, but the start-up may have: show it.
    if (mirror_ != nullptr) {
      mirror_->Show(model_);
    }
    throw;
  }
  if (mirror_ != nullptr) {
    mirror_->Show(model_);
  }
}

void Console::PrintText(const std::string& text) {
  Operate([&] { model_.Print(text); });
}

void Console::PrintLine(const std::string& text) {
  // Text and line end share one operation, so the mirror shows them together.
  Operate([&] {
    model_.Print(text);
    model_.LineEnd();
  });
}

void Console::PrintNumber(std::int16_t number) {
  Operate([&] {
    model_.Print(NumberText(number));
    model_.LineEnd();
  });
}

int Console::CursorRow() const { return model_.CursorRow(); }

int Console::CursorColumn() const { return model_.CursorColumn(); }

void Console::PlaceCursor(const CursorPlacement& placement) {
  Operate([&] { model_.PlaceCursor(placement); });
}

void Console::SetTextWindow(int top, int bottom) {
  Operate([&] { model_.SetTextWindow(top, bottom); });
}

std::string Console::PollKey() {
  const ScreenTurn turn(owner_);
  if (mirror_ != nullptr) {
    mirror_->BeforeKey(model_);
  }
  return keys_.PollKey();
}

void Console::WaitForKey() {
  const ScreenTurn turn(owner_);
  if (mirror_ != nullptr) {
    mirror_->BeforeKey(model_);
  }
  // The turn stays held for the whole wait.
  keys_.WaitForKey();
}

void Console::Close() {
  const ScreenTurn turn(owner_);
  if (mirror_ != nullptr) {
    mirror_->Close(model_);
  }
}

}  // namespace zembrax
