// The PC's scan codes of the keys without a character, and the two-byte key
// ("\0" then the scan code) in which the console hands such a key out.
#pragma once

#include <string>

namespace zembrax {

enum ScanCode : int {
  kCtrlAt = 3,  // Ctrl with @ (or 2): the character 0
  kShiftTab = 15,
  kF1 = 59,
  kF2 = 60,
  kF3 = 61,
  kF4 = 62,
  kF5 = 63,
  kF6 = 64,
  kF7 = 65,
  kF8 = 66,
  kF9 = 67,
  kF10 = 68,
  kHome = 71,
  kUp = 72,
  kPageUp = 73,
  kLeft = 75,
  kRight = 77,
  kEnd = 79,
  kDown = 80,
  kPageDown = 81,
  kInsert = 82,
  kDelete = 83,
  kF11 = 133,
  kF12 = 134,
};

inline std::string ScanKey(int scan_code) {
  return std::string{'\0', static_cast<char>(scan_code)};
}

inline bool IsScanKey(const std::string& key, int scan_code) {
  return key.size() == 2 && key[0] == '\0' && static_cast<unsigned char>(key[1]) == scan_code;
}

}  // namespace zembrax
