#include "kread/edit_rules.h"

#include <cstddef>
#include <string>

#include "console/control_keys.h"
#include "console/scan_codes.h"

namespace zembrax {
namespace {

constexpr char kFirstPrintable = 32;

// A rule of a key without a character of its own; nothing when its
// condition is false.
using KeyRule = std::optional<std::string> (*)(int max_length, LineEdit& edit);

bool IsPrintable(const std::string& key) {
  return key.size() == 1 && static_cast<unsigned char>(key[0]) >= kFirstPrintable;
}

int Length(const LineEdit& edit) { return static_cast<int>(edit.buffer.size()); }

std::size_t Offset(const LineEdit& edit) { return static_cast<std::size_t>(edit.offset); }

// Blanks up to the cursor, where it stands past the end of the text.
void FillGap(LineEdit& edit) {
  if (edit.buffer.size() < Offset(edit)) {
    edit.buffer.resize(Offset(edit), ' ');
  }
}

// Typing inserts at the cursor while it stands inside the field.
// Kept: past the end of the text, the gap is first filled with blanks.
std::optional<std::string> Insert(char character, int max_length, LineEdit& edit) {
  if (edit.offset >= max_length) {
    return std::nullopt;
  }
  FillGap(edit);
  edit.buffer.insert(Offset(edit), 1, character);
  // Kept: inserting into a full buffer pushes its last character out.
  if (Length(edit) > max_length) {
    edit.buffer.resize(static_cast<std::size_t>(max_length));
  }
  ++edit.offset;
  return edit.buffer;
}

// The blank after the text wipes the character the shorter text no longer covers.
// Kept: past the end of the text, the gap is filled with blanks and one of them goes.
std::optional<std::string> Backspace(int /*max_length*/, LineEdit& edit) {
  if (edit.offset <= 0) {
    return std::nullopt;
  }
  FillGap(edit);
  --edit.offset;
  edit.buffer.erase(Offset(edit), 1);
  return edit.buffer + ' ';
}

std::optional<std::string> DeleteAtCursor(int /*max_length*/, LineEdit& edit) {
  if (edit.offset >= Length(edit)) {
    return std::nullopt;
  }
  edit.buffer.erase(Offset(edit), 1);
  return edit.buffer + ' ';
}

std::optional<std::string> MoveLeft(int /*max_length*/, LineEdit& edit) {
  if (edit.offset <= 0) {
    return std::nullopt;
  }
  --edit.offset;
  return edit.buffer;
}

// Kept: one column further than typing reaches, up to max_length + 1.
std::optional<std::string> MoveRight(int max_length, LineEdit& edit) {
  if (edit.offset > max_length) {
    return std::nullopt;
  }
  ++edit.offset;
  return edit.buffer;
}

std::optional<std::string> MoveHome(int /*max_length*/, LineEdit& edit) {
  if (edit.offset <= 0) {
    return std::nullopt;
  }
  edit.offset = 0;
  return edit.buffer;
}

// Kept: the only key that takes blanks away, and only trailing ones.
std::optional<std::string> MoveEnd(int max_length, LineEdit& edit) {
  if (edit.offset >= max_length) {
    return std::nullopt;
  }
  const auto last = edit.buffer.find_last_not_of(' ');
  edit.buffer.resize(last == std::string::npos ? 0 : last + 1);
  edit.offset = Length(edit);
  return edit.buffer;
}

// Esc empties the buffer and wipes the whole field.
std::optional<std::string> Wipe(int max_length, LineEdit& edit) {
  edit.buffer.clear();
  edit.offset = 0;
  // A field below length 0 has no cells to wipe.
  return std::string(static_cast<std::size_t>(max_length > 0 ? max_length : 0), ' ');
}

// The rule of a key other than a printable character; none for a key the
// editor ignores.
KeyRule RuleOf(const std::string& key) {
  if (key == std::string(1, kBackspace)) {
    return Backspace;
  }
  if (key == std::string(1, kEsc)) {
    return Wipe;
  }
  if (IsScanKey(key, kDelete)) {
    return DeleteAtCursor;
  }
  if (IsScanKey(key, kLeft)) {
    return MoveLeft;
  }
  if (IsScanKey(key, kRight)) {
    return MoveRight;
  }
  if (IsScanKey(key, kHome)) {
    return MoveHome;
  }
  if (IsScanKey(key, kEnd)) {
    return MoveEnd;
  }
  return nullptr;
}

}  // namespace

std::optional<std::string> ApplyKey(const std::string& key, int max_length, LineEdit& edit) {
  if (IsPrintable(key)) {
    return Insert(key[0], max_length, edit);
  }
  const KeyRule rule = RuleOf(key);
  return rule == nullptr ? std::nullopt : rule(max_length, edit);
}

}  // namespace zembrax
