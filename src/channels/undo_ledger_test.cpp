#include "channels/undo_ledger.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <span>
#include <sstream>
#include <string>
#include <utility>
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
  // Through ReadAt and WriteAt, so that a file made to fail or to change
  // there meets the moves too.
  std::int64_t CopyDown(std::int64_t from, std::int64_t to, std::int64_t length) noexcept override {
    std::string piece(static_cast<std::size_t>(std::min<std::int64_t>(length, 4096)), '\0');
    const std::int64_t read =
        ReadAt(from, {reinterpret_cast<std::uint8_t*>(piece.data()), piece.size()});
    if (read <= 0) {
      return read;
    }
    piece.resize(static_cast<std::size_t>(read));
    return WriteAt(to, {reinterpret_cast<const std::uint8_t*>(piece.data()), piece.size()}) ? read
                                                                                            : -1;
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
// the run's writes, then takes the run's bytes back. After a Ctrl-Z the
// run's first write lands at the mark while the mark is inside the file,
// else at the end, and every later one at the end.
std::string AfterUndo(const Scene& scene, MemoryFile& file) {
  file.bytes() = scene.before;
  const std::size_t ctrl_z = scene.before.find('\x1A');
  bool positioned = ctrl_z != std::string::npos;
  UndoLedger ledger;
  ledger.Start(static_cast<std::int64_t>(positioned ? ctrl_z : scene.before.size()),
               BytesOf(positioned ? scene.before.substr(ctrl_z) : std::string()));
  for (const Step& step : scene.steps) {
    switch (step.act) {
      case Act::kRunWrites: {
        std::size_t at = file.bytes().size();
        if (std::exchange(positioned, false)) {
          // Found so before the first write, the output starts over from there.
          if (ctrl_z > at) {
            ledger.Start(static_cast<std::int64_t>(at), {});
          } else {
            ledger.Start(static_cast<std::int64_t>(ctrl_z),
                         BytesOf(scene.before.substr(ctrl_z, at - ctrl_z)));
            at = ctrl_z;
          }
        }
        ledger.MakeRoomForOneMore();
        file.WriteAt(static_cast<std::int64_t>(at), BytesOf(step.text));
        ledger.Written(static_cast<std::int64_t>(at), BytesOf(step.text));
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

std::string AfterUndo(const Scene& scene) {
  MemoryFile file("");
  return AfterUndo(scene, file);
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
      // The check reads the run's bytes back in pieces of 4096: a last piece
      // of one byte is still one of the run's.
      {"nobody else: a one-byte output goes", old, {{Act::kRunWrites, "\r"}}, old},
      {"nobody else: an output one byte past the check's piece goes",
       old,
       {{Act::kRunWrites, std::string(4097, 'D')}},
       old},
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
      {"after a Ctrl-Z, another program appends between the run's pieces",
       marked,
       {{Act::kRunWrites, piece1}, {Act::kOtherAppends, other}, {Act::kRunWrites, piece2}},
       marked + other},
      // The run then appends into the emptied file: nothing of the old tail to put back.
      {"after a Ctrl-Z, the file was emptied before the run's first write",
       marked,
       {{Act::kOtherReplaces, ""}, {Act::kRunWrites, piece1}, {Act::kRunWrites, piece2}},
       ""},
      // Only what was left of the tail goes back: the cut bytes stay cut.
      {"after a Ctrl-Z, the file was cut inside the tail before the run's first write",
       marked,
       {{Act::kOtherCutsTo,
         "10 END\r\n\x1A"
         "aft"},
        {Act::kRunWrites, piece1}},
       "10 END\r\n\x1A"
       "aft"},
  };
  for (const Scene& scene : scenes) {
    SCOPED_TRACE(scene.what);
    EXPECT_EQ(AfterUndo(scene), scene.expected);
  }
}

// However often another program wrote between the run's pieces, every
// piece goes and every line of the other program's stays.
TEST(UndoLedger, TakesBackAnyNumberOfInterleavedPieces) {
  constexpr int kInterleavings = 1000;
  Scene scene{"interleaved many times", "OLD\r\n", {}, "OLD\r\n"};
  for (int i = 0; i < kInterleavings; ++i) {
    scene.steps.push_back({Act::kRunWrites, "R" + std::to_string(i) + ";"});
    scene.steps.push_back({Act::kOtherAppends, "o" + std::to_string(i) + ";"});
    scene.expected += "o" + std::to_string(i) + ";";
  }
  EXPECT_EQ(AfterUndo(scene), scene.expected);
}

// Another program appends while the undo moves bytes: the bytes it appends
// then stay too, however many times it comes.
class AppendedDuringTheUndo : public MemoryFile {
 public:
  explicit AppendedDuringTheUndo(std::vector<std::string> lines)
      : MemoryFile(""), lines_(std::move(lines)) {}
  bool WriteAt(std::int64_t offset, std::span<const std::uint8_t> bytes) noexcept override {
    const bool written = MemoryFile::WriteAt(offset, bytes);
    if (undoing_ && next_ < lines_.size()) {
      this->bytes() += lines_[next_++];
    }
    return written;
  }
  void StartUndo() { undoing_ = true; }

 private:
  std::vector<std::string> lines_;
  std::size_t next_ = 0;
  bool undoing_ = false;
};

// The file holds old; the run writes one piece after it, another program
// appends other, and the run's bytes are undone with the file's own
// appending switched on.
template <typename AppendingFile>
void UndoOnePieceWhileAnotherAppends(AppendingFile& file, const std::string& old,
                                     const std::string& other) {
  UndoLedger ledger;
  file.bytes() = old;
  ledger.Start(static_cast<std::int64_t>(old.size()), {});
  const std::string piece(5000, 'R');
  ledger.MakeRoomForOneMore();
  file.WriteAt(static_cast<std::int64_t>(old.size()), BytesOf(piece));
  ledger.Written(static_cast<std::int64_t>(old.size()), BytesOf(piece));
  file.bytes() += other;
  file.StartUndo();
  ledger.PutBack(file);
}

TEST(UndoLedger, KeepsWhatAnotherProgramAppendsWhileItRuns) {
  const std::string old = "10 REM OLD\r\n";
  const std::string other = "99 REM OTHER\r\n";
  struct Case {
    const char* what;
    std::vector<std::string> appended_during_the_undo;
  };
  const Case cases[] = {
      {"one line", {"LATE\r\n"}},
      {"a line at each move", {"A\r\n", "B\r\n", "C\r\n", "D\r\n"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AppendedDuringTheUndo file(c.appended_during_the_undo);
    UndoOnePieceWhileAnotherAppends(file, old, other);
    std::string expected = old + other;
    for (const std::string& line : c.appended_during_the_undo) {
      expected += line;
    }
    EXPECT_EQ(file.bytes(), expected);
  }
}

// Another program appends a line at each of the undo's moves and never
// stops: the undo still ends after a bounded number of moves, the run's
// bytes gone. The other program's lines stay in their order, but for those
// it appended during the last move, which the cut takes.
class NeverStopsAppending : public MemoryFile {
 public:
  NeverStopsAppending() : MemoryFile("") {}
  std::int64_t CopyDown(std::int64_t from, std::int64_t to, std::int64_t length) noexcept override {
    const std::int64_t copied = MemoryFile::CopyDown(from, to, length);
    // Given up at last, so that an undo without a bound ends too.
    if (undoing_ && moves_ < kGiveUpAfter) {
      bytes() += "L" + std::to_string(moves_) + "\r\n";
    }
    ++moves_;
    return copied;
  }
  void StartUndo() { undoing_ = true; }
  int moves() const { return moves_; }
  static constexpr int kGiveUpAfter = 100000;

 private:
  int moves_ = 0;
  bool undoing_ = false;
};

TEST(UndoLedger, EndsWhileAnotherProgramNeverStopsAppending) {
  const std::string old = "10 REM OLD\r\n";
  const std::string other = "99 REM OTHER\r\n";
  NeverStopsAppending file;
  UndoOnePieceWhileAnotherAppends(file, old, other);

  EXPECT_LT(file.moves(), 1000) << "the undo followed the other program for as long as it wrote";
  ASSERT_EQ(file.bytes().rfind(old + other, 0), 0U);
  std::istringstream rest(file.bytes().substr(old.size() + other.size()));
  int expected = 0;
  for (std::string line; std::getline(rest, line);) {
    EXPECT_EQ(line, "L" + std::to_string(expected++) + "\r");
  }
  EXPECT_GT(expected, 0) << "none of the other program's lines stayed";
}

// The file's reads or writes fail while the undo moves bytes: it gives up
// and leaves the other program's bytes where they are, cutting nothing.
class FailingFile : public MemoryFile {
 public:
  enum class Failing { kReads, kWrites };
  explicit FailingFile(Failing failing) : MemoryFile(""), failing_(failing) {}
  std::int64_t ReadAt(std::int64_t offset, std::span<std::uint8_t> bytes) noexcept override {
    // The checks read the run's ranges first; only the moves read past them.
    if (failing_ == Failing::kReads && offset >= fail_reads_from_) {
      return -1;
    }
    return MemoryFile::ReadAt(offset, bytes);
  }
  bool WriteAt(std::int64_t offset, std::span<const std::uint8_t> bytes) noexcept override {
    return failing_ != Failing::kWrites && MemoryFile::WriteAt(offset, bytes);
  }
  void FailReadsFrom(std::int64_t offset) { fail_reads_from_ = offset; }

 private:
  Failing failing_;
  std::int64_t fail_reads_from_ = 0;
};

TEST(UndoLedger, GivesUpWholeWhenItCannotMoveTheBytesDown) {
  const std::string old = "10 REM OLD\r\n";
  const std::string run = "DATA &H01,&H02\r\n";
  const std::string other = "99 REM OTHER\r\n";
  const std::string whole = old + run + other;
  for (const auto failing : {FailingFile::Failing::kReads, FailingFile::Failing::kWrites}) {
    SCOPED_TRACE(failing == FailingFile::Failing::kReads ? "reads fail" : "writes fail");
    FailingFile file(failing);
    file.bytes() = whole;
    file.FailReadsFrom(static_cast<std::int64_t>(old.size() + run.size()));
    UndoLedger ledger;
    ledger.Start(static_cast<std::int64_t>(old.size()), {});
    ledger.MakeRoomForOneMore();
    ledger.Written(static_cast<std::int64_t>(old.size()), BytesOf(run));
    ledger.PutBack(file);
    EXPECT_EQ(file.bytes(), whole);
  }
}

}  // namespace
}  // namespace zembrax
