// KREAD on the in-memory screen with random keys, checked after every key
// against a model of the editing rules written here: 0 <= L <= M,
// 0 <= offset <= M + 1, the cursor on the field row at S + offset, the
// field's cells equal to the buffer, the prompt and the rest of the screen
// untouched; after Enter the result is the buffer.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "check.h"
#include "console/console.h"
#include "console/key_source.h"
#include "console/scan_codes.h"
#include "console/screen_model.h"
#include "kread/kread.h"

namespace {

using enum zembrax::ScanCode;
using zembrax::IsScanKey;
using zembrax::ScanKey;

// The editor's rules on buffer and offset.
struct Editor {
  // May be negative, -3 for example: then no character is accepted and the cursor cannot move
  // right, so the buffer stays empty and the offset 0.
  int max_length;
  std::string buffer;
  int offset = 0;

  // Moving right past the text leaves the buffer alone; the gap becomes real spaces only once a
  // character or a backspace acts there. With "ab" and offset 4, the buffer becomes "ab" and two
  // spaces, so the position the edit uses exists.
  void PadToOffset() {
    if (static_cast<int>(buffer.size()) < offset) {
      buffer.resize(offset, ' ');
    }
  }

  // A key that matches no branch, such as a tab or a function key, changes nothing, so the screen
  // must then stay as it was.
  void Apply(const std::string& key) {
    const int length = static_cast<int>(buffer.size());
    // Without the cast, bytes from 128 up would be negative where char is signed and would be
    // taken for control characters.
    if (key.size() == 1 && static_cast<unsigned char>(key[0]) >= 32) {
      if (offset < max_length) {
        PadToOffset();
        buffer.insert(buffer.begin() + offset, key[0]);
        // Inserting into a full buffer pushes its last character out: with M = 3, "abc" and offset
        // 1, an x gives "axbc", cut to "axb", and the offset becomes 2.
        if (static_cast<int>(buffer.size()) > max_length) {
          buffer.resize(max_length);
        }
        ++offset;
      }
    } else if (key == "\b") {
      // At offset M + 1 the padding makes the buffer one longer than M for a moment, and the erase
      // brings it back to M.
      if (offset > 0) {
        PadToOffset();
        buffer.erase(buffer.begin() + offset - 1);
        --offset;
      }
    } else if (key == "\x1b") {
      buffer.clear();
      offset = 0;
    } else if (IsScanKey(key, kDelete)) {
      // At or past the end of the text there is nothing to delete, and unlike backspace this adds
      // no padding.
      if (offset < length) {
        buffer.erase(buffer.begin() + offset);
      }
    } else if (IsScanKey(key, kLeft)) {
      if (offset > 0) {
        --offset;
      }
    } else if (IsScanKey(key, kRight)) {
      // The comparison includes M, so the cursor can go one column past the position behind a full
      // field, to M + 1.
      if (offset <= max_length) {
        ++offset;
      }
    } else if (IsScanKey(key, kHome)) {
      offset = 0;
    } else if (IsScanKey(key, kEnd)) {
      // At M or beyond, End does nothing. Before that it also drops trailing spaces from the
      // buffer; if it holds nothing but spaces, the search gives npos, npos + 1 wraps to 0, and
      // the whole buffer goes.
      if (offset < max_length) {
        buffer.erase(buffer.find_last_not_of(' ') + 1);
        offset = static_cast<int>(buffer.size());
      }
    }
  }
};

struct Field {
  int row = 0;
  int start = 0;  // S, the field's first column
};

// Hands out the keys one a poll and, before each, checks the screen left by
// the keys before it.
class CheckedKeys : public zembrax::KeySource {
 public:
  CheckedKeys(std::vector<std::string> keys, const std::string& prompt, int max_length)
      : keys_(std::move(keys)), prompt_(prompt), editor_{.max_length = max_length} {}

  // Separate from the constructor because the console is itself built on this source. Must be
  // called before the first poll, which reads the screen through console_.
  void Attach(const zembrax::Console& console, int expected_field_row, int fill_from) {
    console_ = &console;
    field_.row = expected_field_row;
    fill_from_ = fill_from;
  }

  std::string PollKey() override {
    const zembrax::ScreenModel& model = console_->model();
    // The first poll comes after the prompt is out and any scrolling for it is done, so the rows
    // kept here are what the others must still show at each later poll.
    if (!started_) {
      started_ = true;
      field_.start = static_cast<int>(prompt_.size()) + 1;
      for (int row = 1; row <= zembrax::kScreenRows; ++row) {
        rows_.push_back(model.Row(row));
      }
    }
    CheckScreen(model);
    // The check above has already covered the last key's effect; from here on each poll answers
    // Enter, which ends the input.
    if (next_ == keys_.size()) {
      return "\r";
    }
    std::string key = keys_[next_++];
    // An empty key leaves the model as it is, so the next poll expects the same screen.
    if (!key.empty()) {
      editor_.Apply(key);
    }
    return key;
  }
  void WaitForKey() override {}

  const Editor& editor() const { return editor_; }
  const Field& field() const { return field_; }

 private:
  void CheckScreen(const zembrax::ScreenModel& model) const {
    const int m = editor_.max_length;
    const int length = static_cast<int>(editor_.buffer.size());
    // A negative M counts as a field of no length; in the next check it allows offset 0 alone,
    // while M = 0 allows 0 and 1.
    CHECK(length >= 0 && length <= std::max(m, 0));
    CHECK(editor_.offset >= 0 && editor_.offset <= std::max(m, -1) + 1);
    CHECK(model.ShownRow() == field_.row && !model.wrap_pending());
    CHECK(model.CursorColumn() == field_.start + editor_.offset);
    CHECK(model.cursor_visible());
    const std::string row = model.Row(field_.row);
    CHECK(row.substr(0, prompt_.size()) == prompt_);
    const int width = std::max(m, 0);
    std::string field = editor_.buffer;
    field.resize(width + 1, ' ');  // the field and the column a wipe reaches
    // Columns are counted from 1 and string positions from 0. With a prompt of 4 and M = 10, S is
    // 5, the field takes columns 5 to 14, column 15 must be blank and the marks begin at 16.
    CHECK(row.substr(field_.start - 1, width + 1) == field);
    CHECK(row.substr(fill_from_ - 1) == std::string(81 - fill_from_, '#'));
    for (int other = 1; other <= zembrax::kScreenRows; ++other) {
      if (other != field_.row) {
        CHECK(model.Row(other) == rows_[other - 1]);
      }
    }
  }

  std::vector<std::string> keys_;
  std::size_t next_ = 0;
  std::string prompt_;
  Editor editor_;
  const zembrax::Console* console_ = nullptr;
  Field field_;
  int fill_from_ = 0;
  bool started_ = false;
  std::vector<std::string> rows_;
};

// Characters get three of the eight cases, so that the buffer often fills up. Escape is replaced
// by a tab when it is not allowed.
std::string RandomKey(FuzzedDataProvider& input, bool escape_allowed) {
  static const zembrax::ScanCode kScans[] = {
      kHome, kUp, kPageUp, kLeft, kRight, kEnd, kDown, kPageDown, kInsert, kDelete,
      kF1,   kF2, kF3,     kF4,   kF5,    kF6,  kF7,   kF8,       kF9,     kF10};
  switch (input.ConsumeIntegralInRange(0, 7)) {
    case 0:
    case 1:
    case 2:
      return std::string(1, static_cast<char>(input.ConsumeIntegralInRange(32, 255)));
    case 3:
      return ScanKey(input.PickValueInArray(kScans));
    case 4:
      return "\b";
    case 5:
      return escape_allowed ? "\x1b" : "\t";
    case 6: {
      const int control = input.ConsumeIntegralInRange(1, 31);
      // Enter would end the input before the keys run out, and Escape must pass only through the
      // case that heeds escape_allowed, so both become an empty key.
      return control == 13 || control == 27 ? "" : std::string(1, static_cast<char>(control));
    }
    default:
      return input.ConsumeBool() ? "" : ScanKey(input.ConsumeIntegral<std::uint8_t>());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  // The zone where the field, a cursor past it and a wipe all stay on the row.
  const int prompt_length = input.ConsumeIntegralInRange(0, 78);
  // With a prompt of 70, M is at most 8: S is 71 and the farthest cursor column, S + M + 1, is 80,
  // still on the row.
  const int max_length = input.ConsumeIntegralInRange(-3, 78 - prompt_length);
  const int prompt_row = input.ConsumeIntegralInRange(1, zembrax::kScreenRows);
  std::string prompt;
  for (int i = 0; i < prompt_length; ++i) {
    prompt += static_cast<char>(input.ConsumeIntegralInRange(32, 255));
  }
  std::vector<std::string> keys;
  // Each key uses up at least one byte of the input, so the loop ends.
  while (input.remaining_bytes() > 0) {
    keys.push_back(RandomKey(input, max_length >= 0));
  }

  CheckedKeys source(keys, prompt, max_length);
  zembrax::Console console(source);
  console.SetTextWindow(1, zembrax::kScreenRows);
  // Text right of the field's reach, which no redraw may touch.
  const int fill_from = prompt_length + std::max(max_length, 0) + 2;
  console.PlaceCursor({.row = prompt_row, .column = fill_from});
  console.PrintText(std::string(81 - fill_from, '#'));
  console.PlaceCursor({.row = prompt_row, .column = 1});
  // With the prompt on the last row, the field is expected one row higher, marks included, since
  // the cursor must end on the row below it.
  source.Attach(console, std::min(prompt_row, zembrax::kScreenRows - 1), fill_from);

  // The old content must not survive: if Enter comes first, the result has to be empty.
  std::string result = "old";
  // A variable of its own, so that the check after the call can tell whether KREAD changed it.
  std::int16_t m = static_cast<std::int16_t>(max_length);
  CHECK(zembrax::KREAD(prompt, result, m, console));
  CHECK(m == max_length);
  CHECK(result == source.editor().buffer);
  const zembrax::ScreenModel& model = console.model();
  CHECK(!model.cursor_visible());
  CHECK(model.CursorColumn() == 1 && model.ShownRow() == source.field().row + 1);
  return 0;
}
