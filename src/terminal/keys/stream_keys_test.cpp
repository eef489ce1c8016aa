/*
 * Checks through real pipes how input bytes become keys, line ends above all. A table of whole
 * inputs goes through KeysOf, which fills a pipe, closes its writing end and polls until
 * EndOfInput. A second test keeps the pipe open and writes between polls, so a CR must be
 * remembered from one read to the next.
 */
#include "terminal/keys/stream_keys.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "console/console.h"

namespace zembrax {
namespace {

// A pipe standing in for a redirected standard input.
class InputPipe {
 public:
  InputPipe() {
    if (pipe(ends_) != 0) {
      ADD_FAILURE() << "no pipe";
    }
  }
  ~InputPipe() {
    close(ends_[0]);
    CloseWriter();
  }
  InputPipe(const InputPipe&) = delete;
  InputPipe& operator=(const InputPipe&) = delete;

  int reader() const { return ends_[0]; }
  void Write(const std::string& bytes) const {
    ASSERT_EQ(static_cast<ssize_t>(bytes.size()), write(ends_[1], bytes.data(), bytes.size()));
  }
  void CloseWriter() {
    if (ends_[1] >= 0) {
      close(ends_[1]);
      // Marks the end as closed, so the destructor does not close a number that may by then belong
      // to another file.
      ends_[1] = -1;
    }
  }

 private:
  int ends_[2] = {-1, -1};
};

// Every key until the end of the input.
std::vector<std::string> KeysOf(const std::string& input) {
  InputPipe input_pipe;
  input_pipe.Write(input);
  // With the writer still open, the read after the last byte would block instead of reporting the
  // end.
  input_pipe.CloseWriter();
  StreamKeys keys(input_pipe.reader());
  std::vector<std::string> read;
  try {
    while (true) {
      read.push_back(keys.PollKey());
    }
  } catch (const EndOfInput&) {
  }
  return read;
}

// In "\r\r\n\n" the first LF joins the second CR and the last LF stands alone: three Enters.
TEST(StreamKeys, EachByteIsOneKeyAndALineEndIsOneEnter) {
  struct Case {
    const char* name;
    std::string input;
    std::vector<std::string> keys;
  } cases[] = {
      {"bytes as they are", "a\x1b[A\x7f\x01\x1a", {"a", "\x1b", "[", "A", "\x7f", "\x01", "\x1a"}},
      {"a zero byte is a key", std::string("a\0b", 3), {"a", std::string(1, '\0'), "b"}},
      {"CR is Enter", "p\r\r", {"p", "\r", "\r"}},
      {"LF is Enter", "p\n\n", {"p", "\r", "\r"}},
      {"CR LF is one Enter", "p\r\nq\r\n", {"p", "\r", "q", "\r"}},
      {"LF CR is two", "\n\r", {"\r", "\r"}},
      {"only the LF right after a CR joins it", "\r\r\n\n", {"\r", "\r", "\r"}},
      {"an LF after a CR typed as part of a sequence still joins it", "\x1b\r\n", {"\x1b", "\r"}},
      {"nothing", "", {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.keys, KeysOf(c.input)) << c.name;
  }
}

TEST(StreamKeys, ACrLfSplitAcrossWritesIsStillOneEnter) {
  InputPipe input;
  StreamKeys keys(input.reader());
  input.Write("p\r");
  EXPECT_EQ("p", keys.PollKey());
  EXPECT_EQ("\r", keys.PollKey());
  // Written only after the CR was returned: a PollKey that held a CR back to look for its LF would
  // hang above.
  input.Write("\nq");
  EXPECT_EQ("q", keys.PollKey()) << "the LF that completes the CR LF types nothing";
  input.CloseWriter();
  EXPECT_THROW(keys.PollKey(), EndOfInput);
}

}  // namespace
}  // namespace zembrax
