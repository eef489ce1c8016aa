/*
 * Reads the text front to back with one offset, which moves past a piece only after that piece has
 * matched. A mismatch is recorded in the test with its offset.
 */
#include "support/data_lines.h"

#include <gtest/gtest.h>

#include <cstddef>

namespace zembrax::testing {
namespace {

// Lower case digits give -1 too, so an item such as &H4d is refused.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') {
    return c - '0';
  }
  if (c >= 'A' && c <= 'F') {
    return c - 'A' + 10;
  }
  return -1;
}

}  // namespace

std::string BytesOfDataLines(const std::string& lines) {
  std::string bytes;
  std::size_t at = 0;
  while (at < lines.size()) {
    if (lines.compare(at, 5, "DATA ") != 0) {
      ADD_FAILURE() << "no DATA at offset " << at;
      return bytes;
    }
    at += 5;
    for (int item = 1;; ++item) {
      // The length test must come before the two digits are indexed, as the text may end inside an
      // item.
      if (lines.compare(at, 2, "&H") != 0 || at + 4 > lines.size() || HexDigit(lines[at + 2]) < 0 ||
          HexDigit(lines[at + 3]) < 0) {
        ADD_FAILURE() << "bad item at offset " << at;
        return bytes;
      }
      // &H4D gives 4 * 16 + 13 = 77.
      bytes.push_back(static_cast<char>(HexDigit(lines[at + 2]) * 16 + HexDigit(lines[at + 3])));
      at += 4;
      if (lines.compare(at, 2, "\r\n") == 0) {
        at += 2;
        // Only the last line may be short.
        if (item != 20 && at != lines.size()) {
          ADD_FAILURE() << "short line before offset " << at;
        }
        break;
      }
      if (item == 20 || lines.compare(at, 1, ",") != 0) {
        ADD_FAILURE() << "line does not end after item " << item << " at offset " << at;
        return bytes;
      }
      at += 1;
    }
  }
  return bytes;
}

}  // namespace zembrax::testing
