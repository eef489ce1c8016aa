/*
 * Feeds KeyDecoder the bytes that terminals send and compares the keys it gives out. Most tests go
 * through Decode, which feeds every read, may signal the end of the delay and then drains the
 * keys; two tests drive a decoder themselves, to choose another erase character or to look at it
 * between the steps. Keys that are no character are expected as a NUL and a scan code, which Scan
 * builds.
 */
#include "console/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zembrax {
namespace {

// The braces make a string of exactly two characters, so the NUL counts: Scan(83) is a NUL
// followed by the byte 83.
std::string Scan(int code) { return std::string{'\0', static_cast<char>(code)}; }

// Decodes with 127 as the erase character. All reads go in before the first key is taken, and
// without timeout_at_end an unfinished sequence simply stays in the decoder and yields no key.
std::vector<std::string> Decode(const std::vector<std::string>& reads, bool timeout_at_end = false,
                                bool utf8 = true) {
  KeyDecoder decoder(127, utf8);
  std::vector<std::string> keys;
  for (const auto& read : reads) {
    decoder.Feed(read);
  }
  if (timeout_at_end) {
    decoder.Timeout();
  }
  while (auto key = decoder.NextKey()) {
    keys.push_back(*key);
  }
  return keys;
}

struct SequenceCase {
  const char* family;
  const char* bytes;
  int scan;
};

// One key reaches the decoder in several forms, all of which must give the same code: Home comes
// as ESC [ H, ESC O H, ESC [ 1 ~ or ESC [ 7 ~ and is 71 each time. Shift, sent as the parameter 2,
// makes no difference here: ESC [ 1 ; 2 D is still 75.
TEST(KeyDecoder, TerminalSequencesBecomePcScanCodes) {
  const std::vector<SequenceCase> cases = {
      // xterm, normal and application cursor mode
      {"xterm", "\x1b[A", 72},
      {"xterm", "\x1b[B", 80},
      {"xterm", "\x1b[C", 77},
      {"xterm", "\x1b[D", 75},
      {"xterm", "\x1b[H", 71},
      {"xterm", "\x1b[F", 79},
      {"xterm", "\x1bOA", 72},
      {"xterm", "\x1bOD", 75},
      {"xterm", "\x1bOH", 71},
      {"xterm", "\x1bOF", 79},
      {"xterm", "\x1b[2~", 82},
      {"xterm", "\x1b[3~", 83},
      {"xterm", "\x1b[5~", 73},
      {"xterm", "\x1b[6~", 81},
      {"xterm", "\x1bOP", 59},
      {"xterm", "\x1bOQ", 60},
      {"xterm", "\x1bOR", 61},
      {"xterm", "\x1bOS", 62},
      {"xterm", "\x1b[15~", 63},
      {"xterm", "\x1b[17~", 64},
      {"xterm", "\x1b[18~", 65},
      {"xterm", "\x1b[19~", 66},
      {"xterm", "\x1b[20~", 67},
      {"xterm", "\x1b[21~", 68},
      {"xterm Shift", "\x1b[1;2D", 75},
      {"xterm Shift", "\x1b[3;2~", 83},
      {"xterm Shift", "\x1b[1;2P", 59},
      // VT220 editing keypad and function keys
      {"vt220", "\x1b[1~", 71},
      {"vt220", "\x1b[4~", 79},
      {"vt220", "\x1b[11~", 59},
      {"vt220", "\x1b[12~", 60},
      {"vt220", "\x1b[13~", 61},
      {"vt220", "\x1b[14~", 62},
      // rxvt
      {"rxvt", "\x1b[7~", 71},
      {"rxvt", "\x1b[8~", 79},
      {"rxvt Shift", "\x1b[3$", 83},
      {"rxvt Shift", "\x1b[d", 75},
      {"rxvt Shift", "\x1b[c", 77},
      // tmux and screen
      {"tmux", "\x1b[1~", 71},
      {"tmux", "\x1b[4~", 79},
      {"tmux", "\x1bOA", 72},
      {"tmux", "\x1b[5~", 73},
      // Linux console
      {"linux", "\x1b[[A", 59},
      {"linux", "\x1b[[B", 60},
      {"linux", "\x1b[[C", 61},
      {"linux", "\x1b[[D", 62},
      {"linux", "\x1b[[E", 63},
      {"linux", "\x1b[17~", 64},
      {"linux", "\x1b[21~", 68},
      {"linux", "\x1b[1~", 71},
      {"linux", "\x1b[4~", 79},
  };
  for (const auto& c : cases) {
    // The failure text starts one byte in, past the ESC, so that a terminal showing it does not
    // act on the sequence.
    EXPECT_EQ(std::vector<std::string>{Scan(c.scan)}, Decode({c.bytes}))
        << c.family << " " << (c.bytes + 1);
  }
}

TEST(KeyDecoder, CharactersAndControlKeys) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> keys;
  };
  // The zero byte is built by count, because a literal holding only a NUL would convert to an
  // empty string. With 127 as the erase character, both 127 and 8 come out as "\b".
  const std::vector<Case> cases = {
      {"letters and digits", "aZ9", {"a", "Z", "9"}},
      {"erase character is Backspace", "\x7f", {"\b"}},
      {"8 is Backspace too", "\b", {"\b"}},
      {"CR is Enter", "\r", {"\r"}},
      {"Tab and Ctrl letters", "\t\x01\x1a", {"\t", "\x01", "\x1a"}},
      {"Ctrl with @ is 0 and 3", std::string(1, '\0'), {Scan(3)}},
      {"Shift+Tab", "\x1b[Z", {Scan(15)}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.keys, Decode({c.bytes})) << c.name;
  }
}

TEST(KeyDecoder, AnotherEraseCharacterLeaves127AsCtrlBackspace) {
  KeyDecoder decoder(8, true);
  decoder.Feed("\x7f\b");
  // With 8 as the erase character, 127 is passed through unchanged and only 8 counts as Backspace.
  EXPECT_EQ("\x7f", decoder.NextKey());
  EXPECT_EQ("\b", decoder.NextKey());
}

TEST(KeyDecoder, SequencesSplitAcrossReads) {
  struct Case {
    std::vector<std::string> reads;
    std::vector<std::string> keys;
  };
  // The cut falls after the ESC, inside the number, before the final byte and inside a UTF-8
  // character. "\x1b[1" and "5~x" must join to ESC [ 15 ~, code 63, and leave the x as a key of
  // its own.
  const std::vector<Case> cases = {
      {{"\x1b", "[", "3", "~"}, {Scan(83)}}, {{"\x1b[1", "5~x"}, {Scan(63), "x"}},
      {{"\x1bO", "P"}, {Scan(59)}},          {{"\x1b[", "[", "A"}, {Scan(59)}},
      {{"\xc3", "\xa9"}, {"\x82"}},          {{"a\x1b", "[D", "b"}, {"a", Scan(75), "b"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.keys, Decode(c.reads)) << c.reads.size() << " reads";
  }
}

// Sequences without a key must vanish as a whole, not leak their tail as typed characters.
// Modifiers other than Shift belong here: the 5 in ESC [ 1 ; 5 D turns Left into a sequence that
// gives nothing.
TEST(KeyDecoder, UnknownAndModifiedSequencesAreSwallowedWhole) {
  struct Case {
    const char* name;
    std::string bytes;
  };
  const std::vector<Case> cases = {
      {"unknown tilde number", "\x1b[99~"},
      {"Ctrl+Left", "\x1b[1;5D"},
      {"Alt+Delete", "\x1b[3;3~"},
      {"cursor position report", "\x1b[12;40R"},
      {"private parameters", "\x1b[?1;2c"},
      {"intermediate byte", "\x1b[0 q"},
      {"unknown SS3 final", "\x1bOz"},
      {"unknown console function key", "\x1b[[Z"},
      {"rxvt Ctrl+Delete", "\x1b[3^"},
      {"Alt with a letter", "\x1bx"},
      {"Alt with an accented letter", "\x1b\xc3\xa9"},
  };
  for (const auto& c : cases) {
    // The added q checks both ends: a sequence left too early would yield extra keys, and one read
    // too far would eat the q. In "intermediate byte" the first q is the sequence's own final
    // byte, so only the second comes out.
    EXPECT_EQ((std::vector<std::string>{"q"}), Decode({c.bytes + "q"})) << c.name;
  }
}

TEST(KeyDecoder, LoneEscBecomesEscOnlyAfterTheDelay) {
  KeyDecoder decoder(127, true);
  decoder.Feed("\x1b");
  // An ESC alone may be the key or the start of a sequence, so the decoder holds it back and says
  // it is waiting; only Timeout settles it as the key.
  EXPECT_TRUE(decoder.Waiting());
  EXPECT_FALSE(decoder.NextKey());
  decoder.Timeout();
  EXPECT_FALSE(decoder.Waiting());
  EXPECT_EQ("\x1b", decoder.NextKey());
  EXPECT_FALSE(decoder.NextKey());
}

TEST(KeyDecoder, EscTimeoutCases) {
  struct Case {
    const char* name;
    std::vector<std::string> reads;
    std::vector<std::string> keys;
  };
  // A second ESC settles what came before it: a lone ESC becomes a key, while the unfinished ESC [
  // 3 is dropped. The last ESC then becomes a key through the timeout, whereas a begun sequence or
  // character gives nothing.
  const std::vector<Case> cases = {
      {"two ESC in a row", {"\x1b\x1b"}, {"\x1b", "\x1b"}},
      {"ESC then a sequence", {"\x1b\x1b[A"}, {"\x1b", Scan(72)}},
      {"an unfinished sequence is dropped", {"\x1b[1"}, {}},
      {"an unfinished character is dropped", {"\xe2\x96"}, {}},
      {"a sequence broken by a new ESC", {"\x1b[3\x1b"}, {"\x1b"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.keys, Decode(c.reads, true)) << c.name;
  }
}

TEST(KeyDecoder, Utf8InputMapsToCodePage437) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> keys;
  };
  // A character outside the code page gives no key at all, not a substitute. In the last case the
  // z cannot continue the character that 0xc3 began, so that byte is dropped and the z still
  // counts.
  const std::vector<Case> cases = {
      {"e acute", "\xc3\xa9", {"\x82"}},
      {"u umlaut and sharp s", "\xc3\xbc\xc3\x9f", {"\x81", "\xe1"}},
      {"light shade", "\xe2\x96\x91", {"\xb0"}},
      {"no-break space", "\xc2\xa0", {"\xff"}},
      {"euro sign is not in the code page", "\xe2\x82\xac", {}},
      {"emoji is not in the code page", "\xf0\x9f\x98\x80", {}},
      {"stray continuation byte", "\x80", {}},
      {"broken character keeps the next byte", "\xc3z", {"z"}},
  };
  for (const auto& c : cases) {
    // The character after shows that nothing was left half-read.
    std::vector<std::string> expected = c.keys;
    expected.emplace_back("!");
    EXPECT_EQ(expected, Decode({c.bytes + "!"})) << c.name;
    // Decoded again with nothing after it, so the outcome must not depend on a following byte to
    // push the character out.
    EXPECT_EQ(c.keys, Decode({c.bytes}, true)) << c.name;
  }
}

// Without UTF-8 the two bytes that would form one e acute stay two keys, each with its value
// unchanged.
TEST(KeyDecoder, SingleByteLocaleTakesHighBytesAsTheyAre) {
  EXPECT_EQ((std::vector<std::string>{"\xc3", "\xa9"}), Decode({"\xc3\xa9"}, false, false));
}

}  // namespace
}  // namespace zembrax
