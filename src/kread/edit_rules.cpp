#include "kread/edit_rules.h"

#include <cstddef>
#include <string>

#include "console/control_keys.h"
#include "console/scan_codes.h"

namespace zembrax {
namespace {

constexpr char kFirstPrintable = 32;

bool IsPrintable(const std::string& key) {
  return key.size() == 1 && static_cast<unsigned char>(key[0]) >= kFirstPrintable;
}

// Kept: typing or Backspace past the end of the text first fills the gap with blanks.
void FillGap(LineEdit& edit) {
  const auto offset = static_cast<std::size_t>(edit.offset);
  if (edit.buffer.size() < offset) {
    edit.buffer.resize(offset, ' ');
  }
}

int Length(const LineEdit& edit) { return static_cast<int>(edit.buffer.size()); }

}  // namespace

std::optional<std::string> ApplyKey(const std::string& key, int max_length, LineEdit& edit) {
  if (IsPrintable(key)) {
    if (edit.offset >= max_length) {
      return std::nullopt;
    }
    FillGap(edit);
    edit.buffer.insert(static_cast<std::size_t>(edit.offset), 1, key[0]);
    // Kept: inserting into a full buffer pushes its last character out.
    if (Length(edit) > max_length) {
      edit.buffer.resize(static_cast<std::size_t>(max_length));
    }
    ++edit.offset;
    return edit.buffer;
  }
  if (key == std::string(1, kBackspace)) {
    if (edit.offset <= 0) {
      return std::nullopt;
    }
    FillGap(edit);
    --edit.offset;
    edit.buffer.erase(static_cast<std::size_t>(edit.offset), 1);
    return edit.buffer + ' ';
  }
  if (IsScanKey(key, kDelete)) {
    if (edit.offset >= Length(edit)) {
      return std::nullopt;
    }
    edit.buffer.erase(static_cast<std::size_t>(edit.offset), 1);
    return edit.buffer + ' ';
  }
  if (IsScanKey(key, kLeft)) {
    if (edit.offset <= 0) {
      return std::nullopt;
    }
    --edit.offset;
    return edit.buffer;
  }
  if (IsScanKey(key, kRight)) {
    // Kept: one column further than typing reaches, up to max_length + 1.
    if (edit.offset > max_length) {
      return std::nullopt;
    }
    ++edit.offset;
    return edit.buffer;
  }
  if (IsScanKey(key, kHome)) {
    if (edit.offset <= 0) {
      return std::nullopt;
    }
    edit.offset = 0;
    return edit.buffer;
  }
  if (IsScanKey(key, kEnd)) {
    if (edit.offset >= max_length) {
      return std::nullopt;
    }
    // Kept: the only key that takes blanks away, and only trailing ones.
    const auto last = edit.buffer.find_last_not_of(' ');
    edit.buffer.resize(last == std::string::npos ? 0 : last + 1);
    edit.offset = Length(edit);
    return edit.buffer;
  }
  if (key == std::string(1, kEsc)) {
    edit.buffer.clear();
    edit.offset = 0;
    // A field below length 0 has no cells to wipe.
    return std::string(static_cast<std::size_t>(max_length > 0 ? max_length : 0), ' ');
  }
  return std::nullopt;
}

}  // namespace zembrax
