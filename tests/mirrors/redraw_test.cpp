// The line editor on the terminal side: each editing key is drawn as one
// write that changes the field's row and puts the cursor back on it, never
// visiting another row on the way.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "console/console.h"
#include "console/key_source.h"
#include "console/scan_codes.h"
#include "kread/kread.h"
#include "support/fake_terminal.h"
#include "support/scripted_keys.h"
#include "support/string_sink.h"
#include "terminal/drawing/terminal_mirror.h"

namespace zembrax::testing {
namespace {

// Hands out the keys and notes how many writes had been made when each was taken.
class MarkingKeys : public KeySource {
 public:
  MarkingKeys(std::vector<std::string> keys, const StringSink& log)
      : keys_(std::move(keys)), log_(log) {}
  std::string PollKey() override {
    std::string key = keys_.PollKey();
    taken_at.push_back(log_.writes().size());
    return key;
  }
  void WaitForKey() override {}

  std::vector<std::size_t> taken_at;

 private:
  ScriptedKeys keys_;
  const StringSink& log_;
};

// The rows and columns of the cursor positions (CSI row ; column H) in bytes.
std::vector<std::pair<int, int>> Positions(const std::string& bytes) {
  std::vector<std::pair<int, int>> positions;
  for (std::size_t at = bytes.find("\x1b["); at != std::string::npos;
       at = bytes.find("\x1b[", at + 2)) {
    const std::size_t end = bytes.find_first_not_of("0123456789;", at + 2);
    if (end == std::string::npos || bytes[end] != 'H') {
      continue;
    }
    const std::string numbers = bytes.substr(at + 2, end - at - 2);
    const std::size_t semicolon = numbers.find(';');
    positions.emplace_back(std::stoi(numbers.substr(0, semicolon)),
                           std::stoi(numbers.substr(semicolon + 1)));
  }
  return positions;
}

TEST(TerminalRedraw, EachEditingKeyIsOneWriteOnTheFieldsRow) {
  const std::string left = ScanKey(kLeft), right = ScanKey(kRight), home = ScanKey(kHome),
                    end = ScanKey(kEnd), del = ScanKey(kDelete);
  // Each key, and the cursor's column in the field after it (the field starts at 11).
  const std::vector<std::pair<std::string, int>> edits = {
      {"p", 12}, {"o", 13}, {"g", 14},  {left, 13}, {left, 12},  {"r", 13}, {"\b", 12},   {"r", 13},
      {end, 15}, {"x", 16}, {"\b", 15}, {home, 11}, {right, 12}, {del, 12}, {"\x1b", 11}, {"a", 12},
  };
  struct Layout {
    const char* name;
    int block_top;  // terminal row of screen row 1
    int start_row;  // screen row of the prompt
    int field_row;  // screen row of the field
  };
  for (const auto& layout : std::vector<Layout>{{"top of the terminal", 1, 4, 4},
                                                {"further down", 16, 10, 10},
                                                {"prompt on the bottom row", 1, 25, 24},
                                                {"rows out of view above", -14, 20, 20}}) {
    SCOPED_TRACE(layout.name);
    FakeTerminal terminal(kScreenRows, kScreenColumns);
    StringSink log;
    TerminalMirror mirror(log, {.block_top = layout.block_top});
    std::vector<std::string> keys;
    keys.reserve(edits.size() + 1);
    for (const auto& [key, column] : edits) {
      keys.push_back(key);
    }
    keys.emplace_back("\r");
    MarkingKeys marking(keys, log);
    Console console(marking, &mirror, {.row = layout.start_row});
    std::string answer;
    std::int16_t limit = 65;
    ASSERT_TRUE(KREAD(".COM file:", answer, limit, console));
    EXPECT_EQ("a", answer);

    const int field_row = layout.block_top + layout.field_row - 1;
    ASSERT_EQ(edits.size() + 1, marking.taken_at.size());
    std::size_t shown = 0;
    for (std::size_t k = 0; k < edits.size(); ++k) {
      SCOPED_TRACE("key " + std::to_string(k + 1));
      // What a key changed is written when the editor asks for the next one.
      const std::size_t first = marking.taken_at[k];
      ASSERT_EQ(first + 1, marking.taken_at[k + 1]) << "one write for the key";
      for (; shown <= first; ++shown) {
        terminal.Feed(log.writes()[shown]);
      }
      const std::string& redraw = log.writes()[first];
      for (const auto& [row, column] : Positions(redraw)) {
        EXPECT_EQ(field_row, row) << "a position off the field's row in " << redraw;
      }
      EXPECT_EQ(field_row, terminal.cursor_row()) << redraw;
      EXPECT_EQ(edits[k].second, terminal.cursor_column()) << redraw;
      EXPECT_EQ(std::string::npos, redraw.find("\x1b[?25")) << "the cursor stays shown";
    }
    // Typed at the field's end, a letter is all that goes on the wire (on
    // the bottom row each key also scrolls the window).
    for (std::size_t k = 0; k < 3 && layout.field_row == layout.start_row; ++k) {
      EXPECT_EQ(edits[k].first, log.writes()[marking.taken_at[k]]) << "key " << k + 1;
    }
  }
}

}  // namespace
}  // namespace zembrax::testing
