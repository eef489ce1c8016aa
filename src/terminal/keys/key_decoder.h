// Turns the bytes a terminal sends for key presses into the console's keys:
// one character, or "\0" and a PC scan code. Pure: bytes in, keys out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "text/utf8_decoder.h"

namespace zembrax {

// The most bytes an OSC, DCS, SOS, PM or APC string may hold before the
// decoder gives up on its end and takes the bytes after as keys again.
inline constexpr std::size_t kLongestControlString = 1024;

class KeyDecoder {
 public:
  // erase is the terminal's erase character (Backspace); utf8 says whether
  // characters arrive as UTF-8 (mapped to code page 437) or as single bytes.
  KeyDecoder(std::uint8_t erase, bool utf8);

  // Decodes the bytes of one read; a sequence may be split over several
  // calls, but ESC and a character are Alt with it only within one, and a
  // mouse report's coordinates after "CSI M" are read only within it.
  void Feed(std::string_view bytes);
  // No further byte came within the delay: a lone ESC becomes Esc (two ESCs
  // two Escs), any other unfinished sequence or string is dropped.
  void Timeout();
  // True while an unfinished sequence waits for more bytes or the delay.
  bool Waiting() const { return state_ != State::kGround; }
  // True while what waits has begun past its ESC: a sequence or a string,
  // which a key sends whole, so the rest of a terminal's answer, which may
  // come in pieces, rather than a lone Esc.
  bool InSequence() const {
    return Waiting() && state_ != State::kEscape && state_ != State::kUtf8;
  }
  // True when a decoded key waits to be taken.
  bool HasKey() const { return !keys_.empty(); }
  // The oldest decoded key not yet taken.
  std::optional<std::string> NextKey();

 private:
  enum class State {
    kGround,
    kEscape,
    kControl,
    kShift3,
    kConsoleFunction,
    kUtf8,
    kString,
    kStringEscape,
    kMouseReport,
  };

  void Take(std::uint8_t byte);
  void TakeGround(std::uint8_t byte);
  void TakeEscape(std::uint8_t byte);
  void TakeSequence(std::uint8_t byte);
  // The steps of a CSI or SS3 sequence, and of the Linux console's "CSI [".
  void EndConsoleFunction(std::uint8_t byte);
  bool EndsSequence(std::uint8_t byte) const;
  void EndAtFinalByte(std::uint8_t byte);
  // Takes a parameter or intermediate byte; false for a byte of neither kind.
  bool AddToSequence(std::uint8_t byte);
  void TakeString(std::uint8_t byte);
  void TakeUtf8(std::uint8_t byte);
  void TakeMouseReport(std::uint8_t byte);
  // Ends the sequence; queues its key, if any, unless it was typed with Alt.
  void EndSequence(std::optional<int> scan);
  // Queues a key, unless it was typed with Alt (ESC before it).
  void Emit(std::string key);
  void StartEscape();
  void Reset();

  std::uint8_t erase_;
  bool utf8_;
  State state_ = State::kGround;
  std::string sequence_;           // parameter bytes of the sequence
  bool has_intermediate_ = false;  // no key of ours has one
  bool alt_ = false;
  bool escape_read_before_ = false;  // the pending ESC came in an earlier read
  std::size_t string_length_ = 0;
  int mouse_fields_left_ = 0;
  bool mouse_after_lead_ = false;  // a field began as a two-byte UTF-8 character
  Utf8Decoder utf8_decoder_;
  std::deque<std::string> keys_;
};

}  // namespace zembrax
