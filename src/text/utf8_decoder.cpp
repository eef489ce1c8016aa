#include "text/utf8_decoder.h"

namespace zembrax {
namespace {

constexpr std::uint8_t kLowestContinuation = 0x80;
constexpr std::uint8_t kHighestContinuation = 0xBF;

}  // namespace

Utf8Decoder::Step Utf8Decoder::Take(std::uint8_t byte) {
  if (!Pending()) {
    return Start(byte);
  }
  if (byte < lowest_ || byte > highest_) {
    // The character broke off: its bytes are refused, this one starts anew.
    const std::size_t broken = End();
    Step step = Start(byte);
    step.refused += broken;
    return step;
  }
  code_point_ = (code_point_ << 6) | (byte & 0x3F);
  ++begun_bytes_;
  lowest_ = kLowestContinuation;
  highest_ = kHighestContinuation;
  if (--continuation_bytes_ > 0) {
    return {};
  }
  begun_bytes_ = 0;
  return {0, code_point_};
}

std::size_t Utf8Decoder::End() {
  const std::size_t begun = begun_bytes_;
  *this = Utf8Decoder();
  return begun;
}

Utf8Decoder::Step Utf8Decoder::Start(std::uint8_t byte) {
  if (byte < 0x80) {
    return {0, byte};
  }
  if (byte >= 0xC2 && byte <= 0xDF) {
    continuation_bytes_ = 1;
    code_point_ = byte & 0x1F;
  } else if (byte >= 0xE0 && byte <= 0xEF) {
    continuation_bytes_ = 2;
    code_point_ = byte & 0x0F;
    if (byte == 0xE0) {
      lowest_ = 0xA0;  // below: an overlong form of U+0000-07FF
    } else if (byte == 0xED) {
      highest_ = 0x9F;  // above: the surrogates U+D800-DFFF
    }
  } else if (byte >= 0xF0 && byte <= 0xF4) {
    continuation_bytes_ = 3;
    code_point_ = byte & 0x07;
    if (byte == 0xF0) {
      lowest_ = 0x90;  // below: an overlong form of U+0000-FFFF
    } else if (byte == 0xF4) {
      highest_ = 0x8F;  // above: past U+10FFFF
    }
  } else {
    // A continuation byte with no character begun, C0 and C1 (which start
    // only overlong forms), or F5-FF (past U+10FFFF).
    return {1, std::nullopt};
  }
  begun_bytes_ = 1;
  return {};
}

}  // namespace zembrax
