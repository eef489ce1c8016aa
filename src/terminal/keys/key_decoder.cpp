#include "terminal/keys/key_decoder.h"

#include <array>
#include <charconv>
#include <utility>
#include <vector>

#include "console/control_keys.h"
#include "console/scan_codes.h"
#include "terminal/wire/vt_sequences.h"
#include "text/cp437.h"
#include "text/utf8_decoder.h"

namespace zembrax {
namespace {

constexpr std::uint8_t kBel = 7;
constexpr std::size_t kLongestSequence = 32;
// An X10 mouse report: "CSI M", then the button, the column and the row,
// each a byte of 32 plus its value, or a UTF-8 character (mode 1005).
constexpr std::uint8_t kMouseReportFinal = 'M';
constexpr int kMouseReportFields = 3;
constexpr std::uint8_t kFirstMouseByte = 0x20;
constexpr std::uint8_t kFirstTwoByteLead = 0xC2;
constexpr std::uint8_t kLastTwoByteLead = 0xDF;
constexpr std::uint8_t kFirstContinuation = 0x80;
constexpr std::uint8_t kLastContinuation = 0xBF;

// The numbers of a sequence's parameters; an empty one counts as absent (0).
std::vector<int> Parameters(std::string_view text) {
  std::vector<int> numbers;
  while (true) {
    const auto end = text.find(';');
    const auto part = text.substr(0, end);
    int value = 0;
    std::from_chars(part.data(), part.data() + part.size(), value);
    numbers.push_back(value);
    if (end == std::string_view::npos) {
      return numbers;
    }
    text.remove_prefix(end + 1);
  }
}

// The key of the "CSI n ~" family (VT220, xterm, rxvt, Linux console, tmux).
std::optional<int> TildeKey(int number) {
  switch (number) {
    case 1:
    case 7:
      return kHome;
    case 2:
      return kInsert;
    case 3:
      return kDelete;
    case 4:
    case 8:
      return kEnd;
    case 5:
      return kPageUp;
    case 6:
      return kPageDown;
    case 11:
      return kF1;
    case 12:
      return kF2;
    case 13:
      return kF3;
    case 14:
      return kF4;
    case 15:
      return kF5;
    case 17:
      return kF6;
    case 18:
      return kF7;
    case 19:
      return kF8;
    case 20:
      return kF9;
    case 21:
      return kF10;
    case 23:
      return kF11;
    case 24:
      return kF12;
    default:
      return std::nullopt;
  }
}

// The key a final letter names in CSI and SS3 sequences.
std::optional<int> LetterKey(std::uint8_t letter) {
  switch (letter) {
    case 'A':
      return kUp;
    case 'B':
      return kDown;
    case 'C':
      return kRight;
    case 'D':
      return kLeft;
    case 'H':
      return kHome;
    case 'F':
      return kEnd;
    case 'P':
      return kF1;
    case 'Q':
      return kF2;
    case 'R':
      return kF3;
    case 'S':
      return kF4;
    default:
      return std::nullopt;
  }
}

// Plain or with Shift: the PC gives these keys the same code. Other
// modifiers (Ctrl, Alt) make combinations the system ignores.
bool PlainOrShift(int modifier) { return modifier <= 2; }

// st's editing keys in its normal keypad mode: it sends the editing
// functions they are named after (delete character, insertion mode, erase
// in line and in display) rather than the "CSI n ~" family it sends in
// application keypad mode. Plain Delete is "CSI P", which the letter rule
// would read as F1: F1 is "CSI P" without parameters only in kitty's own
// keyboard protocol, which a program must ask for, while every terminal's
// usual F1 is "SS3 P" and xterm, kitty, VTE, mlterm and alacritty send F1
// with modifiers as "CSI 1 ; modifier P"; so the bare one is st's Delete.
// st's Ctrl forms ("CSI J", "CSI L", "CSI M") are combinations the system
// ignores.
std::optional<int> EditingFunctionKey(std::string_view parameters, std::uint8_t final_byte) {
  struct Rule {
    std::string_view parameters;
    std::uint8_t final_byte;
    ScanCode scan;
  };
  static constexpr std::array<Rule, 6> kRules = {{
      {"", 'P', kDelete},   // delete character
      {"2", 'K', kDelete},  // Shift: erase the whole row
      {"4", 'h', kInsert},  // set insertion mode
      {"4", 'l', kInsert},  // Shift: reset insertion mode
      {"2", 'J', kHome},    // Shift: erase the whole screen
      {"", 'K', kEnd},      // Shift: erase to the row's end
  }};
  for (const Rule& rule : kRules) {
    if (rule.parameters == parameters && rule.final_byte == final_byte) {
      return rule.scan;
    }
  }
  return std::nullopt;
}

// rxvt ends Shift with a key of the "CSI n ~" family by '$', which ECMA-48
// counts as an intermediate byte: only after one number, so that a report's
// '$' (DECRPM's "CSI ? mode ; state $ y") stays one.
bool EndsRxvtShiftKey(std::string_view parameters, std::uint8_t byte) {
  return byte == '$' && !parameters.empty() &&
         parameters.find_first_not_of("0123456789") == std::string_view::npos;
}

// True for what a terminal answers rather than sends for a key: private
// parameters, and a cursor position report, also the one for row 1 that
// reads as xterm's Shift+F3.
bool IsReport(std::string_view text, std::uint8_t final_byte) {
  return (!text.empty() && (text[0] < '0' || text[0] > ';')) ||
         final_byte == vt::kCursorPositionFinal;
}

// The key of a CSI sequence's final byte, given its first number (0 when
// absent) and whether it had parameters at all.
std::optional<int> FinalByteKey(bool has_parameters, int number, std::uint8_t final_byte) {
  if (final_byte == '~' || final_byte == '$') {
    return TildeKey(number);
  }
  if (final_byte >= 'a' && final_byte <= 'd') {
    return LetterKey(final_byte - 'a' + 'A');  // rxvt Shift+arrow
  }
  if (final_byte == 'Z') {
    return has_parameters ? std::nullopt : std::optional<int>(kShiftTab);
  }
  if (!has_parameters || number == 1) {
    // Letters with parameters only as "1;modifier"; others are reports.
    return LetterKey(final_byte);
  }
  return std::nullopt;
}

// The key of a CSI sequence with its parameter bytes.
std::optional<int> ControlKey(std::string_view text, std::uint8_t final_byte) {
  if (IsReport(text, final_byte)) {
    return std::nullopt;
  }
  if (const auto key = EditingFunctionKey(text, final_byte)) {
    return key;
  }
  const std::vector<int> numbers = Parameters(text);
  const int modifier = numbers.size() > 1 ? numbers[1] : 1;
  if (!PlainOrShift(modifier) || numbers.size() > 2) {
    return std::nullopt;
  }
  return FinalByteKey(!text.empty(), numbers[0], final_byte);
}

// The key of an SS3 sequence.
std::optional<int> Shift3Key(std::string_view text, std::uint8_t final_byte) {
  const int modifier = text.empty() ? 1 : Parameters(text).back();
  return PlainOrShift(modifier) ? LetterKey(final_byte) : std::nullopt;
}

// The bytes after ESC that open a string ended by BEL or ST: OSC, DCS, SOS,
// PM and APC.
bool OpensString(std::uint8_t byte) {
  return byte == ']' || byte == 'P' || byte == 'X' || byte == '^' || byte == '_';
}

}  // namespace

KeyDecoder::KeyDecoder(std::uint8_t erase, bool utf8) : erase_(erase), utf8_(utf8) {}

void KeyDecoder::Feed(std::string_view bytes) {
  escape_read_before_ = state_ == State::kEscape;
  for (const char byte : bytes) {
    Take(static_cast<std::uint8_t>(byte));
  }
  if (state_ == State::kMouseReport) {
    // A terminal writes a report in one piece: what did not come with
    // "CSI M" is no report (st's Ctrl+Delete is that sequence alone).
    Reset();
  }
}

void KeyDecoder::Timeout() {
  // An ESC in a string that no ST follows ended the string and stands alone.
  const bool lone_escape = state_ == State::kEscape || state_ == State::kStringEscape;
  const bool escape_before = alt_;
  Reset();
  if (lone_escape) {
    if (escape_before) {
      keys_.emplace_back(1, static_cast<char>(kEsc));
    }
    keys_.emplace_back(1, static_cast<char>(kEsc));
  }
}

std::optional<std::string> KeyDecoder::NextKey() {
  if (keys_.empty()) {
    return std::nullopt;
  }
  std::string key = std::move(keys_.front());
  keys_.pop_front();
  return key;
}

void KeyDecoder::Reset() {
  state_ = State::kGround;
  sequence_.clear();
  has_intermediate_ = false;
  alt_ = false;
  string_length_ = 0;
  mouse_fields_left_ = 0;
  mouse_after_lead_ = false;
  utf8_decoder_.End();  // an unfinished character is dropped
}

void KeyDecoder::StartEscape() {
  Reset();
  state_ = State::kEscape;
  escape_read_before_ = false;
}

void KeyDecoder::Emit(std::string key) {
  if (alt_) {
    alt_ = false;
    return;
  }
  keys_.push_back(std::move(key));
}

void KeyDecoder::EndSequence(std::optional<int> scan) {
  if (scan) {
    Emit(ScanKey(*scan));
  }
  Reset();
}

void KeyDecoder::Take(std::uint8_t byte) {
  switch (state_) {
    case State::kGround:
      TakeGround(byte);
      return;
    case State::kUtf8:
      TakeUtf8(byte);
      return;
    case State::kEscape:
      TakeEscape(byte);
      return;
    case State::kControl:
    case State::kShift3:
    case State::kConsoleFunction:
      TakeSequence(byte);
      return;
    case State::kString:
      TakeString(byte);
      return;
    case State::kMouseReport:
      TakeMouseReport(byte);
      return;
    case State::kStringEscape:
      if (byte == '\\') {
        Reset();  // ST
        return;
      }
      // Any other escape ends the string and begins a sequence of its own.
      StartEscape();
      TakeEscape(byte);
      return;
  }
}

void KeyDecoder::TakeEscape(std::uint8_t byte) {
  if (byte == '[') {
    state_ = State::kControl;
  } else if (byte == 'O') {
    state_ = State::kShift3;
  } else if (OpensString(byte)) {
    Reset();
    state_ = State::kString;
  } else if (byte == kEsc) {
    // ESC before a key sequence is how terminals send Alt with the key; an
    // ESC before that one was a key of its own.
    if (alt_) {
      keys_.emplace_back(1, static_cast<char>(kEsc));
    }
    alt_ = true;
    escape_read_before_ = false;
  } else if (escape_read_before_) {
    // A terminal sends Alt with a character in one piece: this was Esc,
    // typed before the character.
    Timeout();
    TakeGround(byte);
  } else {
    // ESC before a character is how terminals send Alt with it.
    state_ = State::kGround;
    alt_ = true;
    TakeGround(byte);
  }
}

void KeyDecoder::TakeSequence(std::uint8_t byte) {
  if (byte == kEsc) {
    StartEscape();
  } else if (state_ == State::kConsoleFunction) {
    EndConsoleFunction(byte);
  } else if (state_ == State::kControl && sequence_.empty() && byte == '[') {
    state_ = State::kConsoleFunction;
  } else if (EndsSequence(byte)) {
    EndAtFinalByte(byte);
  } else if (!AddToSequence(byte)) {
    // A byte no sequence can hold: drop the sequence, keep the byte.
    Reset();
    TakeGround(byte);
  }
}

void KeyDecoder::EndConsoleFunction(std::uint8_t byte) {
  const bool known = byte >= 'A' && byte <= 'E';
  EndSequence(known ? std::optional<int>(kF1 + (byte - 'A')) : std::nullopt);
}

bool KeyDecoder::EndsSequence(std::uint8_t byte) const {
  const bool rxvt_shift =
      state_ == State::kControl && !has_intermediate_ && EndsRxvtShiftKey(sequence_, byte);
  return (byte >= 0x40 && byte <= 0x7E) || rxvt_shift;
}

void KeyDecoder::EndAtFinalByte(std::uint8_t byte) {
  if (state_ == State::kControl && sequence_.empty() && !has_intermediate_ &&
      byte == kMouseReportFinal) {
    Reset();
    state_ = State::kMouseReport;
    mouse_fields_left_ = kMouseReportFields;
  } else if (has_intermediate_) {
    EndSequence(std::nullopt);
  } else {
    EndSequence(state_ == State::kControl ? ControlKey(sequence_, byte)
                                          : Shift3Key(sequence_, byte));
  }
}

// ECMA-48: parameter bytes, then intermediate bytes, then the final byte.
// Intermediates make no key of ours, nor does a parameter byte after one;
// either way the sequence goes on to its final byte.
bool KeyDecoder::AddToSequence(std::uint8_t byte) {
  if (byte >= 0x20 && byte <= 0x2F) {
    has_intermediate_ = true;
    return true;
  }
  if (byte >= 0x30 && byte <= 0x3F) {
    if (sequence_.size() < kLongestSequence) {
      sequence_ += static_cast<char>(byte);
    }
    return true;
  }
  return false;
}

void KeyDecoder::TakeMouseReport(std::uint8_t byte) {
  if (mouse_after_lead_ && byte >= kFirstContinuation && byte <= kLastContinuation) {
    mouse_after_lead_ = false;  // the field's second byte
  } else if (mouse_fields_left_ > 0 && byte >= kFirstMouseByte) {
    --mouse_fields_left_;
    // Raw X10 bytes go up to 255, so a lead byte may be a field of its own:
    // the byte after it tells.
    mouse_after_lead_ = byte >= kFirstTwoByteLead && byte <= kLastTwoByteLead;
  } else {
    // The report is over (or cut short): the byte is a key.
    Reset();
    TakeGround(byte);
    return;
  }
  if (mouse_fields_left_ == 0 && !mouse_after_lead_) {
    Reset();
  }
}

void KeyDecoder::TakeString(std::uint8_t byte) {
  if (byte == kBel) {
    Reset();
  } else if (byte == kEsc) {
    state_ = State::kStringEscape;
  } else if (++string_length_ > kLongestControlString) {
    // Too long to be a terminal's answer: its end was lost.
    Reset();
    TakeGround(byte);
  }
}

void KeyDecoder::TakeGround(std::uint8_t byte) {
  if (byte == kEsc) {
    StartEscape();
    return;
  }
  if (byte == erase_ || byte == kBackspace) {
    Emit(std::string(1, static_cast<char>(kBackspace)));
  } else if (byte == '\n') {
    Emit(std::string(1, kEnter));  // Ctrl+J ends a line on a Linux terminal, as Enter does
  } else if (byte == 0) {
    Emit(ScanKey(kCtrlAt));
  } else if (byte < 0x80 || !utf8_) {
    Emit(std::string(1, static_cast<char>(byte)));
  } else {
    TakeUtf8(byte);
  }
}

void KeyDecoder::TakeUtf8(std::uint8_t byte) {
  const Utf8Decoder::Step step = utf8_decoder_.Take(byte);
  state_ = utf8_decoder_.Pending() ? State::kUtf8 : State::kGround;
  if (step.refused > 0) {
    alt_ = false;  // a broken or ill-formed character: no key
  }
  if (!step.character) {
    return;
  }
  if (*step.character < 0x80) {
    TakeGround(byte);  // it broke a character off: read it afresh
  } else if (const auto cp437 = Cp437FromCodePoint(*step.character)) {
    Emit(std::string(1, static_cast<char>(*cp437)));
  } else {
    alt_ = false;  // not in the code page: ignored
  }
}

}  // namespace zembrax
