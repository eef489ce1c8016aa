/*
 * Finds the terminal's answers in a run of bytes that may also hold typed keys, and reads the
 * values out of them. Each Find function tries every possible start in turn and returns the first
 * answer that is complete, with its begin and end so that a caller can cut it out. The small
 * readers at the top share one position, which moves forward as parts match; a failed attempt is
 * dropped and the search goes on one byte after its start. CursorStyleOf and ScrollRegionOf then
 * interpret the text that FindSettingReport returns.
 */
#include "terminal/wire/terminal_answers.h"

#include <charconv>
#include <utility>

#include "terminal/wire/vt_sequences.h"

namespace zembrax {
namespace {

// Five digits give at most 99999, which fits an int.
constexpr std::size_t kLongestNumber = 5;
constexpr int kHighestCursorStyle = 6;
// The states of a mode answer: set, reset, permanently set, permanently reset.
constexpr int kModeSet = 1;
constexpr int kModeReset = 2;
constexpr int kModePermanentlySet = 3;
constexpr int kModePermanentlyReset = 4;

// Reads a decimal number at position; advances it past the digits.
std::optional<int> Number(std::string_view bytes, std::size_t& position) {
  const std::size_t start = position;
  // The loop may take a sixth digit, which is how a number that is too long shows: "9999999" stops
  // after six and is refused below, not cut to its first five.
  while (position < bytes.size() && position - start <= kLongestNumber && bytes[position] >= '0' &&
         bytes[position] <= '9') {
    ++position;
  }
  int value = 0;
  if (position == start || position - start > kLongestNumber ||
      std::from_chars(bytes.data() + start, bytes.data() + position, value).ec != std::errc{}) {
    return std::nullopt;
  }
  return value;
}

// True when the byte at position is c; the position then moves past it.
bool Skip(std::string_view bytes, std::size_t& position, char c) {
  if (position >= bytes.size() || bytes[position] != c) {
    return false;
  }
  ++position;
  return true;
}

// Reads two decimal numbers parted by ';' at position ("row;column").
std::optional<std::pair<int, int>> NumberPair(std::string_view bytes, std::size_t& position) {
  // On failure the position may already have moved past the first number, so callers must not go
  // on from it.
  const auto first = Number(bytes, position);
  if (!first || !Skip(bytes, position, ';')) {
    return std::nullopt;
  }
  const auto second = Number(bytes, position);
  if (!second) {
    return std::nullopt;
  }
  return std::pair{*first, *second};
}

std::optional<bool> ModeState(int state) {
  if (state == kModeSet || state == kModePermanentlySet) {
    return true;
  }
  if (state == kModeReset || state == kModePermanentlyReset) {
    return false;
  }
  // State 0, a mode the terminal does not recognise, ends here, as does a state above 4.
  return std::nullopt;
}

}  // namespace

std::optional<CursorReport> FindCursorReport(std::string_view bytes) {
  // In "ESC [ ESC [ 3 ; 4 R" the start at 0 has no number after it; the search from 1 finds the
  // one at 2, and the report spans 2 to 8.
  for (std::size_t begin = bytes.find(vt::kCsi); begin != std::string_view::npos;
       begin = bytes.find(vt::kCsi, begin + 1)) {
    std::size_t position = begin + vt::kCsi.size();
    const auto place = NumberPair(bytes, position);
    if (!place || !Skip(bytes, position, vt::kCursorPositionFinal)) {
      continue;
    }
    return CursorReport{place->first, place->second, begin, position};
  }
  return std::nullopt;
}

std::optional<SettingReport> FindSettingReport(std::string_view bytes) {
  for (std::size_t begin = bytes.find(vt::kDcs); begin != std::string_view::npos;
       begin = bytes.find(vt::kDcs, begin + 1)) {
    // The validity digit: DEC's terminals and xterm disagree on its meaning,
    // so only the text after it tells.
    const std::size_t validity = begin + vt::kDcs.size();
    const std::size_t mark = validity + 1;
    // The size check comes first: it keeps bytes[validity] inside the view and substr() from
    // throwing. A mark equal to the size is allowed and gives an empty text that does not match.
    if (mark > bytes.size() || (bytes[validity] != '0' && bytes[validity] != '1') ||
        bytes.substr(mark, vt::kSettingAnswerMark.size()) != vt::kSettingAnswerMark) {
      continue;
    }
    const std::size_t text = mark + vt::kSettingAnswerMark.size();
    const std::size_t terminator = bytes.find(vt::kStringTerminator, text);
    if (terminator == std::string_view::npos) {
      continue;
    }
    // The setting is a view into the caller's bytes, so it must not outlive them. For a refused
    // "ESC P 0 $ r ESC \" the text and the terminator both start at 5: the setting is empty and
    // the end is 7.
    return SettingReport{bytes.substr(text, terminator - text), begin,
                         terminator + vt::kStringTerminator.size()};
  }
  return std::nullopt;
}

std::optional<int> CursorStyleOf(std::string_view setting) {
  std::size_t position = 0;
  const auto style = Number(setting, position);
  // The rest must be exactly " q": "0m" starts with a number in range but names no style.
  if (!style || setting.substr(position) != vt::kCursorStyleFinal || *style > kHighestCursorStyle) {
    return std::nullopt;
  }
  return style;
}

std::optional<ScrollRegion> ScrollRegionOf(std::string_view setting) {
  std::size_t position = 0;
  const auto rows = NumberPair(setting, position);
  // The region needs at least two rows, so "20;3r" is refused, and so is a top equal to its
  // bottom.
  if (!rows || setting.substr(position) != std::string_view(&vt::kScrollRegionFinal, 1) ||
      rows->first < 1 || rows->first >= rows->second) {
    return std::nullopt;
  }
  return ScrollRegion{rows->first, rows->second};
}

std::optional<ModeReport> FindModeReport(std::string_view bytes) {
  for (std::size_t begin = bytes.find(vt::kPrivateAnswerStart); begin != std::string_view::npos;
       begin = bytes.find(vt::kPrivateAnswerStart, begin + 1)) {
    std::size_t position = begin + vt::kPrivateAnswerStart.size();
    const auto answer = NumberPair(bytes, position);
    if (!answer || bytes.substr(position, vt::kModeAnswerFinal.size()) != vt::kModeAnswerFinal) {
      continue;
    }
    // A report whose state is none still counts as found: the terminal answered, but does not know
    // the mode.
    return ModeReport{answer->first, ModeState(answer->second), begin,
                      position + vt::kModeAnswerFinal.size()};
  }
  return std::nullopt;
}

std::optional<DeviceAttributes> FindDeviceAttributes(std::string_view bytes) {
  for (std::size_t begin = bytes.find(vt::kPrivateAnswerStart); begin != std::string_view::npos;
       begin = bytes.find(vt::kPrivateAnswerStart, begin + 1)) {
    std::size_t position = begin + vt::kPrivateAnswerStart.size();
    const auto service_class = Number(bytes, position);
    if (!service_class) {
      continue;
    }
    // The extensions: numbers, each after a ';'.
    while (Skip(bytes, position, ';') && Number(bytes, position)) {
    }
    // A mode answer has the same start and is turned away here: "ESC [ ? 7 ; 2 $ y" reads as 7 and
    // one extension, then has '$' where 'c' must be.
    if (!Skip(bytes, position, vt::kDeviceAttributesFinal)) {
      continue;
    }
    return DeviceAttributes{*service_class, begin, position};
  }
  return std::nullopt;
}

}  // namespace zembrax
