// Every answer the terminal gives to the probe's questions (cursor
// position, settings, modes), found among other bytes (keys typed ahead may
// come before them), and what each tells.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string_view>

namespace zembrax {

// How long the rest of an answer may take once its first bytes came: read
// as keys, the rest would be typed.
inline constexpr std::chrono::milliseconds kRestOfAnswerTimeout{1000};

struct CursorReport {
  int row = 0;
  int column = 0;
  std::size_t begin = 0;  // where the report starts in the bytes
  std::size_t end = 0;    // one past its final 'R'
};

// The first complete "ESC [ row ; column R" in the bytes.
std::optional<CursorReport> FindCursorReport(std::string_view bytes);

struct SettingReport {
  std::string_view setting;  // the text between "$ r" and ST; empty when refused
  std::size_t begin = 0;     // where the answer starts in the bytes
  std::size_t end = 0;       // one past its string terminator
};

// The first complete answer "DCS Ps $ r setting ST" to a setting request
// (DECRQSS).
std::optional<SettingReport> FindSettingReport(std::string_view bytes);

// The style a setting names when it is "style SP q" (0 to 6).
std::optional<int> CursorStyleOf(std::string_view setting);

struct ScrollRegion {
  int top = 0;
  int bottom = 0;
  bool operator==(const ScrollRegion&) const = default;
};

// The region a setting names when it is "top ; bottom r".
std::optional<ScrollRegion> ScrollRegionOf(std::string_view setting);

struct ModeReport {
  int mode = 0;
  std::optional<bool> set;  // none: the terminal does not know the mode
  std::size_t begin = 0;
  std::size_t end = 0;  // one past its final 'y'
};

// The first complete answer "CSI ? mode ; state $ y" to a mode request
// (DECRQM).
std::optional<ModeReport> FindModeReport(std::string_view bytes);

struct DeviceAttributes {
  // The first number: the conformance level for VT220 and later (62 for
  // level 2, 63 for level 3 ...), a model number for older terminals (1 a
  // VT100, 6 a VT102).
  int service_class = 0;
  std::size_t begin = 0;
  std::size_t end = 0;  // one past its final 'c'
};

// The first complete answer "CSI ? class ; extensions c" to the primary
// device attributes request (DA1).
std::optional<DeviceAttributes> FindDeviceAttributes(std::string_view bytes);

// The modes the run changes, as the terminal reported them; none where it
// did not tell.
struct TerminalModes {
  std::optional<bool> autowrap;
  std::optional<bool> cursor_visible;
  std::optional<ScrollRegion> scroll_region;
};

}  // namespace zembrax
