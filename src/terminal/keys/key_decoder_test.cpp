/*
 * Feeds byte strings to KeyDecoder and compares the keys that come out, in order, with a written
 * list. Most cases go through Decode, which builds a fresh decoder, makes one Feed call for each
 * string, calls Timeout at the end if asked, and then drains the queue. Where a sequence must mean
 * the same however the reads fall, ExpectKeysHowEverSplit repeats the case over many splits; where
 * the read boundary itself decides the meaning, as for Alt with a character or an X10 mouse
 * report, the cases spell out their reads. Plain letters around the bytes under test show that
 * neighbouring keys survive.
 */
#include "terminal/keys/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/scan_codes.h"

namespace zembrax {
namespace {

// Each string in reads is one Feed call, so the grouping is part of the input: {"\x1bp"} is Alt+p
// and gives nothing, while {"\x1b", "p"} gives Esc and p. Without timeout_at_end, whatever is
// still unfinished after the last read yields no key and goes unnoticed.
std::vector<std::string> Decode(const std::vector<std::string>& reads, bool timeout_at_end = false,
                                bool utf8 = true) {
  // 127 is the erase character here, so "\x7f" decodes to "\b"; tests of another erase character
  // build their own decoder.
  KeyDecoder decoder(127, utf8);
  std::vector<std::string> keys;
  for (const auto& read : reads) {
    decoder.Feed(read);
  }
  // Settles what the last read left open: a pending ESC becomes Esc, an unfinished sequence or
  // string is dropped. At ground state it adds nothing, so a case can ask for it just to prove
  // that no Esc was left waiting.
  if (timeout_at_end) {
    decoder.Timeout();
  }
  // Ends at the first empty optional, so a key that is itself a single NUL-led string is still
  // collected.
  while (auto key = decoder.NextKey()) {
    keys.push_back(*key);
  }
  return keys;
}

// Bytes of one read, or several reads, and the keys they decode to.
struct BytesCase {
  const char* name;
  // A std::string rather than a C string, because one case holds a NUL byte, which would end a C
  // string before it was read.
  std::string bytes;
  std::vector<std::string> keys;
};

// For cases whose result depends on where one read ends and the next begins.
struct ReadsCase {
  const char* name;
  std::vector<std::string> reads;
  std::vector<std::string> keys;
};

// One escape sequence and the single key it stands for. The bytes start with ESC, which the tests
// rely on when they print bytes + 1.
struct SequenceCase {
  const char* family;
  const char* bytes;
  ScanCode scan;
};

// What the terminal families send for the keys that have a PC scan code.
const std::vector<SequenceCase> kSequences = {
    // xterm, normal and application cursor mode
    {"xterm", "\x1b[A", kUp},
    {"xterm", "\x1b[B", kDown},
    {"xterm", "\x1b[C", kRight},
    {"xterm", "\x1b[D", kLeft},
    {"xterm", "\x1b[H", kHome},
    {"xterm", "\x1b[F", kEnd},
    {"xterm", "\x1bOA", kUp},
    {"xterm", "\x1bOD", kLeft},
    {"xterm", "\x1bOH", kHome},
    {"xterm", "\x1bOF", kEnd},
    {"xterm", "\x1b[2~", kInsert},
    {"xterm", "\x1b[3~", kDelete},
    {"xterm", "\x1b[5~", kPageUp},
    {"xterm", "\x1b[6~", kPageDown},
    {"xterm", "\x1bOP", kF1},
    {"xterm", "\x1bOQ", kF2},
    {"xterm", "\x1bOR", kF3},
    {"xterm", "\x1bOS", kF4},
    {"xterm", "\x1b[15~", kF5},
    {"xterm", "\x1b[17~", kF6},
    {"xterm", "\x1b[18~", kF7},
    {"xterm", "\x1b[19~", kF8},
    {"xterm", "\x1b[20~", kF9},
    {"xterm", "\x1b[21~", kF10},
    {"xterm Shift", "\x1b[1;2D", kLeft},
    {"xterm Shift", "\x1b[3;2~", kDelete},
    {"xterm Shift", "\x1b[1;2P", kF1},
    // VT220 editing keypad and function keys
    {"vt220", "\x1b[1~", kHome},
    {"vt220", "\x1b[4~", kEnd},
    {"vt220", "\x1b[11~", kF1},
    {"vt220", "\x1b[12~", kF2},
    {"vt220", "\x1b[13~", kF3},
    {"vt220", "\x1b[14~", kF4},
    // rxvt
    {"rxvt", "\x1b[7~", kHome},
    {"rxvt", "\x1b[8~", kEnd},
    {"rxvt Shift", "\x1b[3$", kDelete},
    {"rxvt Shift", "\x1b[d", kLeft},
    {"rxvt Shift", "\x1b[c", kRight},
    // tmux and screen
    {"tmux", "\x1b[1~", kHome},
    {"tmux", "\x1b[4~", kEnd},
    {"tmux", "\x1bOA", kUp},
    {"tmux", "\x1b[5~", kPageUp},
    // Linux console
    {"linux", "\x1b[[A", kF1},
    {"linux", "\x1b[[B", kF2},
    {"linux", "\x1b[[C", kF3},
    {"linux", "\x1b[[D", kF4},
    {"linux", "\x1b[[E", kF5},
    {"linux", "\x1b[17~", kF6},
    {"linux", "\x1b[21~", kF10},
    {"linux", "\x1b[1~", kHome},
    {"linux", "\x1b[4~", kEnd},
};

// No Timeout is asked for, so each key must come out at the final byte itself. For "\x1b[1;2D" the
// parameters are 1 and 2; modifier 2 (Shift) passes PlainOrShift, and a first number of 1 lets the
// letter rule read 'D' as Left.
TEST(KeyDecoder, TerminalSequencesBecomePcScanCodes) {
  for (const auto& c : kSequences) {
    // Comparing whole vectors also fails on an extra key, such as a '~' left over from a sequence
    // that ended too early. The message skips the leading ESC, so that printing it does not send a
    // live sequence to the terminal.
    EXPECT_EQ(std::vector<std::string>{ScanKey(c.scan)}, Decode({c.bytes}))
        << c.family << " " << (c.bytes + 1);
  }
}

struct TerminalKeyTable {
  const char* terminal;
  // The bytes are std::string so that the test can join letters to both ends with +.
  std::vector<std::pair<std::string, ScanCode>> keys;
};

// The cursor keys, Home, End, Insert, Delete, Page Up and Down and F1 to F10
// of each terminal, as Debian's terminfo entries give them (infocmp -1 of
// ncurses-term and kitty-terminfo): the strings of application keypad mode.
const std::vector<TerminalKeyTable> kTerminfoKeys = {
    {"xterm-256color",
     {{"\x1bOA", kUp},      {"\x1bOB", kDown},      {"\x1bOD", kLeft},    {"\x1bOC", kRight},
      {"\x1bOH", kHome},    {"\x1bOF", kEnd},       {"\x1b[2~", kInsert}, {"\x1b[3~", kDelete},
      {"\x1b[5~", kPageUp}, {"\x1b[6~", kPageDown}, {"\x1bOP", kF1},      {"\x1bOQ", kF2},
      {"\x1bOR", kF3},      {"\x1bOS", kF4},        {"\x1b[15~", kF5},    {"\x1b[17~", kF6},
      {"\x1b[18~", kF7},    {"\x1b[19~", kF8},      {"\x1b[20~", kF9},    {"\x1b[21~", kF10}}},
    {"vt220",
     {{"\x1b[A", kUp},
      {"\x1b[B", kDown},
      {"\x1b[D", kLeft},
      {"\x1b[C", kRight},
      {"\x1b[2~", kInsert},
      {"\x1b[3~", kDelete},
      {"\x1b[5~", kPageUp},
      {"\x1b[6~", kPageDown},
      {"\x1bOP", kF1},
      {"\x1bOQ", kF2},
      {"\x1bOR", kF3},
      {"\x1bOS", kF4},
      {"\x1b[17~", kF6},
      {"\x1b[18~", kF7},
      {"\x1b[19~", kF8},
      {"\x1b[20~", kF9},
      {"\x1b[21~", kF10}}},
    {"rxvt-unicode-256color",
     {{"\x1b[A", kUp},      {"\x1b[B", kDown},      {"\x1b[D", kLeft},    {"\x1b[C", kRight},
      {"\x1b[7~", kHome},   {"\x1b[8~", kEnd},      {"\x1b[2~", kInsert}, {"\x1b[3~", kDelete},
      {"\x1b[5~", kPageUp}, {"\x1b[6~", kPageDown}, {"\x1b[11~", kF1},    {"\x1b[12~", kF2},
      {"\x1b[13~", kF3},    {"\x1b[14~", kF4},      {"\x1b[15~", kF5},    {"\x1b[17~", kF6},
      {"\x1b[18~", kF7},    {"\x1b[19~", kF8},      {"\x1b[20~", kF9},    {"\x1b[21~", kF10}}},
    {"st-256color",
     {{"\x1bOA", kUp},      {"\x1bOB", kDown},      {"\x1bOD", kLeft},    {"\x1bOC", kRight},
      {"\x1b[1~", kHome},   {"\x1b[4~", kEnd},      {"\x1b[2~", kInsert}, {"\x1b[3~", kDelete},
      {"\x1b[5~", kPageUp}, {"\x1b[6~", kPageDown}, {"\x1bOP", kF1},      {"\x1bOQ", kF2},
      {"\x1bOR", kF3},      {"\x1bOS", kF4},        {"\x1b[15~", kF5},    {"\x1b[17~", kF6},
      {"\x1b[18~", kF7},    {"\x1b[19~", kF8},      {"\x1b[20~", kF9},    {"\x1b[21~", kF10}}},
    {"xterm-kitty",
     {{"\x1bOA", kUp},      {"\x1bOB", kDown},      {"\x1bOD", kLeft},    {"\x1bOC", kRight},
      {"\x1bOH", kHome},    {"\x1bOF", kEnd},       {"\x1b[2~", kInsert}, {"\x1b[3~", kDelete},
      {"\x1b[5~", kPageUp}, {"\x1b[6~", kPageDown}, {"\x1bOP", kF1},      {"\x1bOQ", kF2},
      {"\x1bOR", kF3},      {"\x1bOS", kF4},        {"\x1b[15~", kF5},    {"\x1b[17~", kF6},
      {"\x1b[18~", kF7},    {"\x1b[19~", kF8},      {"\x1b[20~", kF9},    {"\x1b[21~", kF10}}},
    {"alacritty",
     {{"\x1bOA", kUp},      {"\x1bOB", kDown},      {"\x1bOD", kLeft},    {"\x1bOC", kRight},
      {"\x1bOH", kHome},    {"\x1bOF", kEnd},       {"\x1b[2~", kInsert}, {"\x1b[3~", kDelete},
      {"\x1b[5~", kPageUp}, {"\x1b[6~", kPageDown}, {"\x1bOP", kF1},      {"\x1bOQ", kF2},
      {"\x1bOR", kF3},      {"\x1bOS", kF4},        {"\x1b[15~", kF5},    {"\x1b[17~", kF6},
      {"\x1b[18~", kF7},    {"\x1b[19~", kF8},      {"\x1b[20~", kF9},    {"\x1b[21~", kF10}}},
    {"vte-256color",
     {{"\x1bOA", kUp},      {"\x1bOB", kDown},      {"\x1bOD", kLeft},    {"\x1bOC", kRight},
      {"\x1bOH", kHome},    {"\x1bOF", kEnd},       {"\x1b[2~", kInsert}, {"\x1b[3~", kDelete},
      {"\x1b[5~", kPageUp}, {"\x1b[6~", kPageDown}, {"\x1bOP", kF1},      {"\x1bOQ", kF2},
      {"\x1bOR", kF3},      {"\x1bOS", kF4},        {"\x1b[15~", kF5},    {"\x1b[17~", kF6},
      {"\x1b[18~", kF7},    {"\x1b[19~", kF8},      {"\x1b[20~", kF9},    {"\x1b[21~", kF10}}},
    {"mlterm",
     {{"\x1bOA", kUp},      {"\x1bOB", kDown},      {"\x1bOD", kLeft},    {"\x1bOC", kRight},
      {"\x1bOH", kHome},    {"\x1bOF", kEnd},       {"\x1b[2~", kInsert}, {"\x1b[3~", kDelete},
      {"\x1b[5~", kPageUp}, {"\x1b[6~", kPageDown}, {"\x1bOP", kF1},      {"\x1bOQ", kF2},
      {"\x1bOR", kF3},      {"\x1bOS", kF4},        {"\x1b[15~", kF5},    {"\x1b[17~", kF6},
      {"\x1b[18~", kF7},    {"\x1b[19~", kF8},      {"\x1b[20~", kF9},    {"\x1b[21~", kF10}}},
    {"linux",
     {{"\x1b[A", kUp},      {"\x1b[B", kDown},      {"\x1b[D", kLeft},    {"\x1b[C", kRight},
      {"\x1b[1~", kHome},   {"\x1b[4~", kEnd},      {"\x1b[2~", kInsert}, {"\x1b[3~", kDelete},
      {"\x1b[5~", kPageUp}, {"\x1b[6~", kPageDown}, {"\x1b[[A", kF1},     {"\x1b[[B", kF2},
      {"\x1b[[C", kF3},     {"\x1b[[D", kF4},       {"\x1b[[E", kF5},     {"\x1b[17~", kF6},
      {"\x1b[18~", kF7},    {"\x1b[19~", kF8},      {"\x1b[20~", kF9},    {"\x1b[21~", kF10}}},
    {"tmux-256color",
     {{"\x1bOA", kUp},      {"\x1bOB", kDown},      {"\x1bOD", kLeft},    {"\x1bOC", kRight},
      {"\x1b[1~", kHome},   {"\x1b[4~", kEnd},      {"\x1b[2~", kInsert}, {"\x1b[3~", kDelete},
      {"\x1b[5~", kPageUp}, {"\x1b[6~", kPageDown}, {"\x1bOP", kF1},      {"\x1bOQ", kF2},
      {"\x1bOR", kF3},      {"\x1bOS", kF4},        {"\x1b[15~", kF5},    {"\x1b[17~", kF6},
      {"\x1b[18~", kF7},    {"\x1b[19~", kF8},      {"\x1b[20~", kF9},    {"\x1b[21~", kF10}}},
    {"screen",
     {{"\x1bOA", kUp},      {"\x1bOB", kDown},      {"\x1bOD", kLeft},    {"\x1bOC", kRight},
      {"\x1b[1~", kHome},   {"\x1b[4~", kEnd},      {"\x1b[2~", kInsert}, {"\x1b[3~", kDelete},
      {"\x1b[5~", kPageUp}, {"\x1b[6~", kPageDown}, {"\x1bOP", kF1},      {"\x1bOQ", kF2},
      {"\x1bOR", kF3},      {"\x1bOS", kF4},        {"\x1b[15~", kF5},    {"\x1b[17~", kF6},
      {"\x1b[18~", kF7},    {"\x1b[19~", kF8},      {"\x1b[20~", kF9},    {"\x1b[21~", kF10}}},
};

// What the terminals send in their normal keypad and cursor modes, where it
// differs from the above (their own key tables).
const std::vector<TerminalKeyTable> kNormalModeKeys = {
    {"xterm, kitty, alacritty, VTE and mlterm",
     {{"\x1b[A", kUp},
      {"\x1b[B", kDown},
      {"\x1b[D", kLeft},
      {"\x1b[C", kRight},
      {"\x1b[H", kHome},
      {"\x1b[F", kEnd}}},
    // st sends the editing functions the keys are named after.
    {"st",
     {{"\x1b[A", kUp},
      {"\x1b[D", kLeft},
      {"\x1b[H", kHome},
      {"\x1b[4~", kEnd},
      {"\x1b[4h", kInsert},
      {"\x1b[P", kDelete}}},
    {"st with Shift",
     {{"\x1b[2J", kHome},
      {"\x1b[K", kEnd},
      {"\x1b[4l", kInsert},
      {"\x1b[2K", kDelete},
      {"\x1b[1;2A", kUp},
      {"\x1b[5;2~", kPageUp}}},
    {"rxvt-unicode, the Linux console, tmux and screen in application cursor mode",
     {{"\x1bOA", kUp}, {"\x1bOB", kDown}, {"\x1bOD", kLeft}, {"\x1bOC", kRight}}},
    {"tmux and screen in normal cursor mode",
     {{"\x1b[A", kUp}, {"\x1b[B", kDown}, {"\x1b[D", kLeft}, {"\x1b[C", kRight}}},
    // F1 to F4 with a modifier: the plain key's code, as with Shift elsewhere.
    {"xterm, kitty, VTE, mlterm, alacritty and st with Shift",
     {{"\x1b[1;2P", kF1},
      {"\x1b[1;2Q", kF2},
      {"\x1b[1;2S", kF4},
      {"\x1b[1;2H", kHome},
      {"\x1b[1;2F", kEnd},
      {"\x1b[3;2~", kDelete},
      {"\x1b[2;2~", kInsert}}},
};

// All cases are one read without a Timeout. In the last one, 0x01 fits no part of a CSI sequence,
// so the decoder drops "\x1b[1" and reads the byte afresh as a key. Its literal is in two pieces
// because a hex escape takes as many hex digits as follow, and 'a' is one.
TEST(KeyDecoder, CharactersAndControlKeys) {
  const std::vector<BytesCase> cases = {
      {"letters and digits", "aZ9", {"a", "Z", "9"}},
      {"erase character is Backspace", "\x7f", {"\b"}},
      {"8 is Backspace too", "\b", {"\b"}},
      {"CR is Enter", "\r", {"\r"}},
      {"Ctrl+J (LF) is Enter too", "\n", {"\r"}},
      {"Tab and Ctrl letters", "\t\x01\x1a", {"\t", "\x01", "\x1a"}},
      {"Ctrl with @ is 0 and 3", std::string(1, '\0'), {ScanKey(kCtrlAt)}},
      {"Shift+Tab", "\x1b[Z", {ScanKey(kShiftTab)}},
      {"F11 and F12", "\x1b[23~\x1b[24~", {ScanKey(kF11), ScanKey(kF12)}},
      {"a control byte ends a sequence and is a key",
       "\x1b[1\x01"
       "a",
       {"\x01", "a"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.keys, Decode({c.bytes})) << c.name;
  }
}

// With 8 as the erase character, 127 matches neither erase_ nor kBackspace and falls through to
// the branch that passes bytes below 0x80 unchanged.
TEST(KeyDecoder, AnotherEraseCharacterLeaves127AsCtrlBackspace) {
  KeyDecoder decoder(8, true);
  decoder.Feed("\x7f\b");
  // An empty optional compares unequal to the text, so a missing key fails here too.
  EXPECT_EQ("\x7f", decoder.NextKey());
  EXPECT_EQ("\b", decoder.NextKey());
}

// The decoder keeps its state between Feed calls. In the first case ESC ends a read, which would
// make a following character a key after Esc, but TakeEscape tests for '[' and 'O' before it looks
// at escape_read_before_. For "\xc3" and "\xa9" the half-read character waits in the UTF-8 decoder
// until U+00E9 is complete, which is 0x82 in code page 437.
TEST(KeyDecoder, SequencesSplitAcrossReads) {
  struct Case {
    std::vector<std::string> reads;
    std::vector<std::string> keys;
  };
  const std::vector<Case> cases = {
      {{"\x1b", "[", "3", "~"}, {ScanKey(kDelete)}},
      {{"\x1b[1", "5~x"}, {ScanKey(kF5), "x"}},
      {{"\x1bO", "P"}, {ScanKey(kF1)}},
      {{"\x1b[", "[", "A"}, {ScanKey(kF1)}},
      {{"\xc3", "\xa9"}, {"\x82"}},
      {{"a\x1b", "[D", "b"}, {"a", ScanKey(kLeft), "b"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.keys, Decode(c.reads)) << c.reads.size() << " reads";
  }
}

// The bytes one per read, and in two reads split at every byte: each way
// must give the keys.
void ExpectKeysHowEverSplit(const std::string& bytes, const std::vector<std::string>& keys,
                            const std::string& name) {
  // The bytes should end in something that completes by itself, since no run calls Timeout. Input
  // whose meaning hangs on the read boundary, such as "\x1bx" or "\x1b[M !!", cannot be used here.
  // Each run has its own decoder; the five bytes of "a\x1b[Ab" make six runs: whole, byte by byte,
  // and four splits.
  EXPECT_EQ(keys, Decode({bytes})) << name << ": in one read";
  std::vector<std::string> single_bytes;
  for (const char byte : bytes) {
    single_bytes.emplace_back(1, byte);
  }
  EXPECT_EQ(keys, Decode(single_bytes)) << name << ": one byte per read";
  // Starting at 1 and stopping before the size keeps both halves non-empty.
  for (std::size_t at = 1; at < bytes.size(); ++at) {
    EXPECT_EQ(keys, Decode({bytes.substr(0, at), bytes.substr(at)})) << name << ": split at " << at;
  }
}

// The 'a' before shows that a key already queued is not lost, the 'b' after that the decoder is
// back at ground. Both tables go through the same decoder settings, so no two modes may use the
// same bytes for different keys: "\x1b[P" must be st's Delete while "\x1b[1;2P" stays F1.
TEST(KeyDecoder, EveryNamedTerminalsKeysInBothKeypadModes) {
  for (const auto* tables : {&kTerminfoKeys, &kNormalModeKeys}) {
    for (const auto& table : *tables) {
      for (const auto& [bytes, scan] : table.keys) {
        // The inner parentheses make " " + bytes a std::string first; table.terminal is a C
        // string, and two C strings cannot be added.
        ExpectKeysHowEverSplit("a" + bytes + "b", {"a", ScanKey(scan), "b"},
                               table.terminal + (" " + bytes.substr(1)));
      }
    }
  }
}

// The second ESC sets alt_, and Emit then discards the key the sequence names and clears alt_. A
// sequence without a key never reaches Emit, so Reset has to clear alt_, or the 'q' after
// "\x1b\x1b[1;5A" would be lost. With three ESCs the first is queued as a key of its own and the
// other two belong to Alt+Up.
TEST(KeyDecoder, AltWithAKeySequenceIsIgnoredWhole) {
  // Meta sent as an ESC prefix (xterm's metaSendsEscape, rxvt, tmux's M- keys).
  for (const auto& c : kSequences) {
    ExpectKeysHowEverSplit(std::string("a\x1b") + c.bytes + "b", {"a", "b"},
                           std::string("Alt+") + c.family + " " + (c.bytes + 1));
  }
  const std::vector<BytesCase> cases = {
      {"Alt with Shift+Tab", "\x1b\x1b[Zq", {"q"}},
      {"Alt with a keyless sequence", "\x1b\x1b[1;5Aq", {"q"}},
      {"Esc, then Alt+Up", "\x1b\x1b\x1b[Aq", {"\x1b", "q"}},
  };
  for (const auto& c : cases) {
    ExpectKeysHowEverSplit(c.bytes, c.keys, c.name);
  }
}

// What a terminal sends for Alt with a key comes in one read; Esc typed
// before a key comes in a read of its own.
TEST(KeyDecoder, EscAndACharacterAreAltOnlyInOneRead) {
  // Feed notes at its start whether an ESC was already pending. For {"\x1b\x1b", "xq"} it was, so
  // 'x' first runs Timeout, which queues two Escs because alt_ is set, and is then read as a plain
  // key. For {"\x1b", "\x1bprog"} the second ESC clears that note, so 'p' counts as typed with Alt
  // and is dropped.
  const std::vector<ReadsCase> cases = {
      {"Alt+p", {"\x1bp", "rog"}, {"r", "o", "g"}},
      {"Esc, then p", {"\x1b", "prog"}, {"\x1b", "p", "r", "o", "g"}},
      {"ESC before Alt+p is Alt with it, however split", {"\x1b", "\x1bprog"}, {"r", "o", "g"}},
      {"Esc, then Esc and p", {"a\x1b", "\x1b", "p"}, {"a", "\x1b", "\x1b", "p"}},
      {"Alt with an Alt letter", {"\x1b\x1bxq"}, {"q"}},
      {"Alt with an Alt letter split before it", {"\x1b", "\x1bxq"}, {"q"}},
      {"Esc twice, then x", {"\x1b\x1b", "xq"}, {"\x1b", "\x1b", "x", "q"}},
      {"Esc, then a digit", {"\x1b", "7"}, {"\x1b", "7"}},
      {"Esc, then a blank", {"\x1b", " "}, {"\x1b", " "}},
      {"Esc, then e acute", {"\x1b", "\xc3\xa9"}, {"\x1b", "\x82"}},
      {"Alt+e acute", {"\x1b\xc3\xa9", "z"}, {"z"}},
      {"a split sequence is still one", {"\x1b", "[A"}, {ScanKey(kUp)}},
  };
  for (const auto& c : cases) {
    // The final Timeout would turn an ESC wrongly left pending into an extra key.
    EXPECT_EQ(c.keys, Decode(c.reads, true)) << c.name;
  }
}

// The contents hold letters, digits and an accented character that would all be keys at ground
// state, so any leak shows up. The '\r' right after the end checks that the terminator takes no
// byte too many.
TEST(KeyDecoder, ControlStringsAreSwallowedUpToBelOrSt) {
  struct Kind {
    const char* name;
    const char* opener;
    const char* content;
  };
  const std::vector<Kind> kinds = {
      {"OSC", "\x1b]", "11;rgb:ffff/ffff/dddd"},
      {"DCS", "\x1bP", "1+r696E646E=1B5B41"},
      {"SOS", "\x1bX", "any [text] 0;1 \xc3\xa9"},
      {"PM", "\x1b^", "privacy message"},
      {"APC", "\x1b_", "Gi=31;OK"},
  };
  for (const auto& kind : kinds) {
    // Declaring end as std::string converts each literal, so size() can tell BEL, one byte, from
    // ST, which is ESC and a backslash. A split inside ST is covered as well, because the ESC
    // waits in a state of its own.
    for (const std::string end : {"\x07", "\x1b\\"}) {
      ExpectKeysHowEverSplit(std::string("a") + kind.opener + kind.content + end + "\rb",
                             {"a", "\r", "b"},
                             std::string(kind.name) + (end.size() == 1 ? " to BEL" : " to ST"));
    }
  }
}

TEST(KeyDecoder, UnendedControlStrings) {
  // Exactly kLongestControlString bytes of content, the opener not counted. This much is still
  // accepted; the next ordinary byte passes the bound, resets the decoder and is itself read as a
  // key, which is why 'y' appears in the result. An ESC or BEL at that point is not counted and
  // can still end the string.
  const std::string at_bound = "\x1b]" + std::string(kLongestControlString, 'x');
  const std::vector<ReadsCase> cases = {
      {"ended at the bound", {at_bound, "\x1b\\q"}, {"q"}},
      {"past the bound the bytes are keys again", {at_bound, "yz"}, {"y", "z"}},
      {"a key sequence ends it", {"\x1b]0;tit", "\x1b[A"}, {ScanKey(kUp)}},
      {"a lone ESC ends it and is Esc", {"\x1bPq\x1b"}, {"\x1b"}},
      {"dropped after the delay", {"\x1b_abc"}, {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.keys, Decode(c.reads, true)) << c.name;
  }

  // Goes on using the same decoder after Timeout, which Decode cannot do, to show that an
  // abandoned string does not swallow later keys.
  KeyDecoder decoder(127, true);
  decoder.Feed("\x1b]0;never ended");
  EXPECT_TRUE(decoder.Waiting());
  decoder.Timeout();
  decoder.Feed("q");
  EXPECT_EQ("q", decoder.NextKey());
  EXPECT_FALSE(decoder.Waiting());
}

// Paste markers name no key, as 200 and 201 are not in the tilde family, so the text between them
// is decoded as if typed: 0x7F gives "\b" and "\xc3\xa9" gives "\x82". In focus out the 'O'
// follows '[' and is therefore a final byte, not the start of an SS3 sequence.
TEST(KeyDecoder, FocusReportsAndPasteMarkersAreSwallowed) {
  const std::vector<BytesCase> cases = {
      {"focus in", "a\x1b[Ib", {"a", "b"}},
      {"focus out", "a\x1b[Ob", {"a", "b"}},
      {"a paste, its CR Enter as typed",
       "\x1b[200~ab\rc\x7f\xc3\xa9\x1b[201~d",
       {"a", "b", "\r", "c", "\b", "\x82", "d"}},
      {"an empty paste", "\x1b[200~\x1b[201~q", {"q"}},
  };
  for (const auto& c : cases) {
    ExpectKeysHowEverSplit(c.bytes, c.keys, c.name);
  }
}

// The sequences are refused at different steps: "1;5D" by its modifier, "12;40R" and "?1;2c" as
// reports, "0 q" by its intermediate blank, and "99~" by the number table. The added 'q' must be
// the one key that comes out.
TEST(KeyDecoder, UnknownAndModifiedSequencesAreSwallowedWhole) {
  struct Case {
    const char* name;
    std::string bytes;
  };
  const std::vector<Case> cases = {
      {"unknown tilde number", "\x1b[99~"},
      {"a final byte of no key", "\x1b[2@"},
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
    // Decoded in one read on purpose: split after the ESC, "\x1bx" would be Esc and then x.
    EXPECT_EQ((std::vector<std::string>{"q"}), Decode({c.bytes + "q"})) << c.name;
  }
}

// Answers to the questions asked of the terminal that come after the wait
// for them (a slow link) reach the decoder among the keys: each is swallowed
// whole, however it is split.
TEST(KeyDecoder, LateAnswersAreSwallowedWhole) {
  // The mode reports contain '$', which ends rxvt's Shift keys; the '?' before the number keeps it
  // an intermediate here, so 'y' ends the report instead of becoming a key. A cursor position
  // report is refused by its final byte before its numbers are looked at, so "\x1b[1;2R" gives no
  // F3.
  const std::vector<BytesCase> cases = {
      {"autowrap mode report (DECRPM)", "\x1b[?7;2$y", {}},
      {"cursor visibility mode report", "\x1b[?25;1$y", {}},
      {"mode not recognised", "\x1b[?25;0$y", {}},
      {"cursor style setting (DECRQSS)", "\x1bP1$r2 q\x1b\\", {}},
      {"scroll region setting", "\x1bP1$r3;20r\x1b\\", {}},
      {"setting refused", "\x1bP0$r\x1b\\", {}},
      {"cursor position report", "\x1b[24;80R", {}},
      {"cursor position report at row 1, which xterm's Shift+F3 resembles", "\x1b[1;2R", {}},
      {"cursor position report at the home position", "\x1b[1;1R", {}},
      {"primary device attributes of a VT420", "\x1b[?64;1;2;6;9;15;18;21;22c", {}},
      {"primary device attributes of a VT100", "\x1b[?1;2c", {}},
      {"primary device attributes of the Linux console", "\x1b[?6c", {}},
      {"secondary device attributes", "\x1b[>41;354;0c", {}},
  };
  for (const auto& c : cases) {
    ExpectKeysHowEverSplit("a" + c.bytes + "b", {"a", "b"}, c.name);
  }
}

// Mouse reports that a program before the run left switched on (xterm's
// ?1000h and its kin): each is swallowed whole, in every encoding.
TEST(KeyDecoder, MouseReportsAreSwallowedWhole) {
  // In X10 form three fields follow "CSI M", each 32 plus its value: '!' is 33 and means 1, 0x7F
  // is 127 and means 95. A byte from 0xC2 to 0xDF counts as a field but leaves open whether a
  // continuation byte belongs to it. So after "\x1b[M !\xc5" the report still waits, and the 'b'
  // that follows, being no continuation, closes it and is read as a key.
  const std::vector<ReadsCase> cases = {
      {"X10: a press at 1,1", {"a\x1b[M !!b"}, {"a", "b"}},
      {"X10: a release far right, bytes past 127",
       {"a\x1b[M#\xff\xa0"
        "b"},
       {"a", "b"}},
      {"X10: a coordinate of 95 is DEL", {"a\x1b[M \x7f!b"}, {"a", "b"}},
      {"X10: raw bytes that look like a UTF-8 lead",
       {"a\x1b[M \xc5!\x1b[M !\xc5"
        "b"},
       {"a", "b"}},
      {"X10: reports of a drag in one read", {"a\x1b[M@!!\x1b[M@\"!\x1b[M@#!b"}, {"a", "b"}},
      {"X10: the next key in its own read", {"a\x1b[M !!", "b"}, {"a", "b"}},
      {"UTF-8 coordinates (1005)",
       {"a\x1b[M \xc4\x80\xdf\xbf"
        "b"},
       {"a", "b"}},
      {"UTF-8 coordinates, then a lead byte typed", {"\x1b[M !\xc4\x80\xc3\xa9"}, {"\x82"}},
      {"SGR (1006) press and release", {"a\x1b[<0;12;5M\x1b[<0;12;5mb"}, {"a", "b"}},
      {"urxvt (1015)", {"a\x1b[32;12;5Mb"}, {"a", "b"}},
      {"urxvt split", {"a\x1b[32;1", "2;5Mb"}, {"a", "b"}},
      // st's Ctrl+Delete is "CSI M" alone, a combination the system ignores.
      {"CSI M alone in its read", {"a\x1b[M", "bcd"}, {"a", "b", "c", "d"}},
      {"a report cut short by a control byte", {"\x1b[M \r"}, {"\r"}},
  };
  for (const auto& c : cases) {
    // The reads are used as written, since Feed drops an unfinished X10 report when its read ends;
    // splitting these cases further would turn coordinates into keys.
    EXPECT_EQ(c.keys, Decode(c.reads, true)) << c.name;
  }
}

// CSI as ECMA-48 has it: parameter bytes 30h-3Fh, intermediate bytes
// 20h-2Fh, one final byte 40h-7Eh; rxvt's Shift keys end at '$'.
TEST(KeyDecoder, ControlSequencesEndAtTheirFinalByte) {
  // In the first case the blank comes before '$', and once an intermediate has been seen '$' no
  // longer ends the sequence. In "\x1b[$y" it has no number before it and is an intermediate too.
  // After the plain number in "\x1b[3$y" it is the final byte, so Delete comes out and 'y' is a
  // separate key.
  const std::vector<BytesCase> cases = {
      {"every intermediate byte", "\x1b[1 !\"#$%&'()*+,-./y", {}},
      {"a parameter byte after an intermediate", "\x1b[?1$2y", {}},
      {"intermediates with no parameters", "\x1b[$y", {}},
      {"every final byte ends a sequence", "\x1b[1;2@\x1b[~\x1b[1`", {}},
      {"rxvt Shift+Delete, then a letter", "\x1b[3$y", {ScanKey(kDelete), "y"}},
      {"rxvt Shift+Insert, then a digit", "\x1b[2$7", {ScanKey(kInsert), "7"}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> keys = {"a"};
    keys.insert(keys.end(), c.keys.begin(), c.keys.end());
    keys.emplace_back("b");
    ExpectKeysHowEverSplit("a" + c.bytes + "b", keys, c.name);
  }
}

// The decoder keeps no clock: the caller decides when the delay is over and calls Timeout. Until
// then the ESC shows in Waiting() but not in NextKey(), as it may still open a sequence.
TEST(KeyDecoder, LoneEscBecomesEscOnlyAfterTheDelay) {
  KeyDecoder decoder(127, true);
  decoder.Feed("\x1b");
  EXPECT_TRUE(decoder.Waiting());
  EXPECT_FALSE(decoder.NextKey());
  decoder.Timeout();
  EXPECT_FALSE(decoder.Waiting());
  EXPECT_EQ("\x1b", decoder.NextKey());
  EXPECT_FALSE(decoder.NextKey());
}

// The reads before the delay, then those after it (the delay again at the end).
TEST(KeyDecoder, EscTimeoutCases) {
  // Decode allows one Timeout at the end, while these cases need one between two groups of reads,
  // so the loop below drives the decoder itself.
  struct Case {
    const char* name;
    std::vector<std::string> reads;
    std::vector<std::string> after;
    std::vector<std::string> keys;
  };
  const std::vector<Case> cases = {
      {"two ESC in a row", {"\x1b\x1b"}, {}, {"\x1b", "\x1b"}},
      {"Esc before an Alt key", {"\x1b\x1b\x1b[A"}, {}, {"\x1b"}},
      {"an unfinished sequence is dropped", {"\x1b[1"}, {}, {}},
      {"an unfinished character is dropped", {"\xe2\x96"}, {}, {}},
      {"a sequence broken by a new ESC", {"\x1b[3\x1b"}, {}, {"\x1b"}},
      {"a dropped character takes no later byte", {"\xe2\x96"}, {"\x91z"}, {"z"}},
      {"a dropped character takes no byte after Esc", {"\xc3"}, {"\x1b", "\xa9"}, {"\x1b"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    KeyDecoder decoder(127, true);
    for (const auto& read : c.reads) {
      decoder.Feed(read);
    }
    // Must come before the later reads. It makes the UTF-8 decoder forget "\xe2\x96"; otherwise
    // the "\x91" that follows would complete a light shade and give a key.
    decoder.Timeout();
    for (const auto& read : c.after) {
      decoder.Feed(read);
    }
    // Settles what the later reads left. With no later reads the decoder is already at ground, and
    // this second call adds no key.
    decoder.Timeout();
    std::vector<std::string> keys;
    while (auto key = decoder.NextKey()) {
      keys.push_back(*key);
    }
    EXPECT_EQ(c.keys, keys);
  }
}

// Malformed input must give no key rather than the character it seems to spell: "\xc1\x87" would
// be 1 * 64 + 7 = 71, the letter G, if overlong forms were let through. In "\xc3z" the lead byte
// is dropped, but the 'z' that broke it off is read again as a key.
TEST(KeyDecoder, Utf8InputMapsToCodePage437) {
  const std::vector<BytesCase> cases = {
      {"e acute", "\xc3\xa9", {"\x82"}},
      {"u umlaut and sharp s", "\xc3\xbc\xc3\x9f", {"\x81", "\xe1"}},
      {"light shade", "\xe2\x96\x91", {"\xb0"}},
      {"no-break space", "\xc2\xa0", {"\xff"}},
      {"euro sign is not in the code page", "\xe2\x82\xac", {}},
      {"emoji is not in the code page", "\xf0\x9f\x98\x80", {}},
      {"stray continuation byte", "\x80", {}},
      {"broken character keeps the next byte", "\xc3z", {"z"}},
      {"Greek capital sigma and small pi", "\xce\xa3\xcf\x80", {"\xe4", "\xe3"}},
      {"Greek alpha, Gamma, Theta, Omega, delta",
       "\xce\xb1\xce\x93\xce\x98\xce\xa9\xce\xb4",
       {"\xe0", "\xe2", "\xe9", "\xea", "\xeb"}},
      {"Greek sigma, tau, phi, epsilon",
       "\xcf\x83\xcf\x84\xcf\x86\xce\xb5",
       {"\xe5", "\xe7", "\xed", "\xee"}},
      {"florin and micro sign", "\xc6\x92\xc2\xb5", {"\x9f", "\xe6"}},
      {"box drawing, infinity, integral, superscript n, peseta",
       "\xe2\x94\x80\xe2\x88\x9e\xe2\x8c\xa0\xe2\x81\xbf\xe2\x82\xa7",
       {"\xc4", "\xec", "\xf4", "\xfc", "\x9e"}},
      {"overlong G in two bytes", "\xc1\x87", {}},
      {"overlong C cedilla in three bytes", "\xe0\x83\x87", {}},
      {"overlong C cedilla in four bytes", "\xf0\x80\x83\x87", {}},
      {"overlong light shade in four bytes", "\xf0\x82\x96\x91", {}},
      {"a surrogate", "\xed\xa0\x80", {}},
      {"past U+10FFFF", "\xf4\x90\x80\x80", {}},
  };
  for (const auto& c : cases) {
    // The character after shows that nothing was left half-read.
    std::vector<std::string> expected = c.keys;
    expected.emplace_back("!");
    EXPECT_EQ(expected, Decode({c.bytes + "!"})) << c.name;
    // The same bytes with nothing after them, then the delay: a refused or incomplete character
    // must not turn into a key at that point either.
    EXPECT_EQ(c.keys, Decode({c.bytes}, true)) << c.name;
  }
}

// The same two bytes are one e acute, "\x82", when UTF-8 is on. With it off, each byte from 0x80
// up is a key of its own and is passed on without a code page lookup.
TEST(KeyDecoder, SingleByteLocaleTakesHighBytesAsTheyAre) {
  EXPECT_EQ((std::vector<std::string>{"\xc3", "\xa9"}), Decode({"\xc3\xa9"}, false, false));
}

}  // namespace
}  // namespace zembrax
