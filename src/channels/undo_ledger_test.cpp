#include "channels/undo_ledger.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace zembrax {
namespace {

// A file in memory that the run and another program both write to.
class MemoryFile : public UndoFile {
 public:
  explicit MemoryFile(std::string bytes) : bytes_(std::move(bytes)) {}

  std::int64_t Size() noexcept override { return static_cast<std::int64_t>(bytes_.size()); }
  std::int64_t ReadAt(std::int64_t offset, std::span<std::uint8_t> bytes) noexcept override {
    const auto at = static_cast<std::size_t>(offset);
    if (at >= bytes_.size()) {
      return 0;
    }
    const std::size_t count = std::min(bytes.size(), bytes_.size() - at);
    std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(at), count, bytes.begin());
    return static_cast<std::int64_t>(count);
  }
  bool WriteAt(std::int64_t offset, std::span<const std::uint8_t> bytes) noexcept override {
    const auto at = static_cast<std::size_t>(offset);
    if (bytes_.size() < at + bytes.size()) {
      bytes_.resize(at + bytes.size(), '\0');
    }
    std::copy(bytes.begin(), bytes.end(), bytes_.begin() + static_cast<std::ptrdiff_t>(at));
    return true;
  }
  bool Truncate(std::int64_t length) noexcept override {
    bytes_.resize(static_cast<std::size_t>(length), '\0');
    return true;
  }

  std::string& bytes() { return bytes_; }

 private:
  std::string bytes_;
};

std::span<const std::uint8_t> BytesOf(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// What happens to the file between the start of the output and the signal.
enum class Act {
  kRunWrites,       // the run writes its next piece (at the end, or after a Ctrl-Z at its cursor)
  kOtherAppends,    // another program appends
  kOtherReplaces,   // another program empties the file and writes text into it
  kOtherCutsTo,     // another program cuts the file to text.size() bytes
  kOtherOverwrites  // another program writes text over the file's start, same length
};

struct Step {
  Act act;
  std::string text;
};

struct Scene {
  const char* what;
  std::string before;
  std::vector<Step> steps;
  std::string expected;
};

// Plays the scene as the run and the other program would, the ledger noting
// the run's writes, then takes the run's bytes back.
std::string AfterUndo(const Scene& scene) {
  MemoryFile file(scene.before);
  const std::size_t ctrl_z = scene.before.find('\x1A');
  const bool appending = ctrl_z == std::string::npos;
  std::size_t cursor = appending ? scene.before.size() : ctrl_z;
  UndoLedger ledger;
  ledger.Start(static_cast<std::int64_t>(cursor),
               BytesOf(appending ? std::string() : scene.before.substr(ctrl_z)));
  for (const Step& step : scene.steps) {
    switch (step.act) {
      case Act::kRunWrites: {
        const std::size_t at = appending ? file.bytes().size() : cursor;
        file.WriteAt(static_cast<std::int64_t>(at), BytesOf(step.text));
        ledger.Written(static_cast<std::int64_t>(at), BytesOf(step.text));
        cursor = at + step.text.size();
        break;
      }
      case Act::kOtherAppends:
        file.bytes() += step.text;
        break;
      case Act::kOtherReplaces:
        file.bytes() = step.text;
        break;
      case Act::kOtherCutsTo:
        file.bytes().resize(step.text.size());
        break;
      case Act::kOtherOverwrites:
        file.bytes().replace(0, step.text.size(), step.text);
        break;
    }
  }
  ledger.PutBack(file);
  return file.bytes();
}

TEST(UndoLedger, TakesBackOnlyTheRunsOwnBytes) {
  const std::string old = "10 REM OLD\r\n";
  const std::string piece1 = "DATA &H01,&H02,&H03,";
  const std::string piece2 = "&H04\r\nDATA &H05";
  const std::string other = "99 REM OTHER\r\n";
  const std::string marked =
      "10 END\r\n\x1A"
      "after the mark";
  const Scene scenes[] = {
      {"nobody else: appended pieces go",
       old,
       {{Act::kRunWrites, piece1}, {Act::kRunWrites, piece2}},
       old},
      {"nobody else, into an empty file", "", {{Act::kRunWrites, piece1}}, ""},
      {"nobody else, after a Ctrl-Z: the overwritten tail comes back",
       marked,
       {{Act::kRunWrites, piece1}, {Act::kRunWrites, piece2}},
       marked},
      {"nobody else, after a Ctrl-Z, fewer bytes written than the tail held",
       marked,
       {{Act::kRunWrites, "DATA"}},
       marked},
      {"nothing written yet", old, {}, old},
      {"another program appends between two pieces",
       old,
       {{Act::kRunWrites, piece1}, {Act::kOtherAppends, other}, {Act::kRunWrites, piece2}},
       old + other},
      {"another program appends after the last piece",
       old,
       {{Act::kRunWrites, piece1}, {Act::kOtherAppends, other}},
       old + other},
      {"another program appends twice between pieces",
       old,
       {{Act::kRunWrites, piece1},
        {Act::kOtherAppends, "A\r\n"},
        {Act::kRunWrites, piece2},
        {Act::kOtherAppends, "B\r\n"},
        {Act::kRunWrites, piece1}},
       old + "A\r\nB\r\n"},
      // The undo must not grow the file back to its old length.
      {"another program empties the file",
       old,
       {{Act::kRunWrites, piece1}, {Act::kOtherReplaces, ""}},
       ""},
      {"another program rewrites it shorter than the old bytes",
       old,
       {{Act::kRunWrites, piece1}, {Act::kOtherReplaces, "5 REM NEW\r\n"}},
       "5 REM NEW\r\n"},
      {"another program rewrites it past the run's bytes",
       old,
       {{Act::kRunWrites, piece1}, {Act::kOtherReplaces, std::string(100, 'N')}},
       std::string(100, 'N')},
      {"another program empties the file and the run goes on writing",
       old,
       {{Act::kRunWrites, piece1}, {Act::kOtherReplaces, ""}, {Act::kRunWrites, piece2}},
       ""},
      {"another program rewrites the file and the run goes on writing",
       old,
       {{Act::kRunWrites, piece1},
        {Act::kOtherReplaces, "5 REM NEW\r\n"},
        {Act::kRunWrites, piece2}},
       "5 REM NEW\r\n"},
      // Whether the bytes left before the cut are the run's cannot be told.
      {"another program cuts the file inside the run's bytes",
       old,
       {{Act::kRunWrites, piece1}, {Act::kOtherCutsTo, old + "DATA"}},
       old + "DATA"},
      {"another program rewrites the run's bytes in place",
       old,
       {{Act::kRunWrites, piece1}, {Act::kOtherOverwrites, old + std::string(piece1.size(), 'X')}},
       old + std::string(piece1.size(), 'X')},
      {"after a Ctrl-Z, another program appends after the run's bytes",
       marked,
       {{Act::kRunWrites, piece1}, {Act::kOtherAppends, other}},
       marked + other},
      {"after a Ctrl-Z, another program rewrites the run's bytes",
       marked,
       {{Act::kRunWrites, piece1}, {Act::kOtherOverwrites, std::string(marked.size() + 4, 'X')}},
       std::string(marked.size() + 4, 'X') + piece1.substr(marked.size() + 4 - 8)},
      {"after a Ctrl-Z, another program empties the file",
       marked,
       {{Act::kRunWrites, piece1}, {Act::kOtherReplaces, ""}},
       ""},
  };
  for (const Scene& scene : scenes) {
    SCOPED_TRACE(scene.what);
    EXPECT_EQ(AfterUndo(scene), scene.expected);
  }
}

// Past the room for separate ranges the later pieces stay, and every piece
// noted before still goes, with the other program's bytes kept.
TEST(UndoLedger, KeepsThePiecesPastItsRoom) {
  Scene scene{"interleaved more often than there is room", "OLD\r\n", {}, "OLD\r\n"};
  for (std::size_t i = 0; i < UndoLedger::kMostRanges + 2; ++i) {
    scene.steps.push_back({Act::kRunWrites, "R" + std::to_string(i) + ";"});
    scene.steps.push_back({Act::kOtherAppends, "o" + std::to_string(i) + ";"});
    scene.expected += "o" + std::to_string(i) + ";";
    if (i >= UndoLedger::kMostRanges) {
      scene.expected.insert(scene.expected.size() - scene.steps.back().text.size(),
                            "R" + std::to_string(i) + ";");
    }
  }
  EXPECT_EQ(AfterUndo(scene), scene.expected);
}

}  // namespace
}  // namespace zembrax
