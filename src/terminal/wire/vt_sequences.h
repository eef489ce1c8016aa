// Every sequence the terminal side sends and the pieces of the answers it
// reads: one place to see what is asked of a terminal and how it answers.
#pragma once

#include <string_view>

namespace zembrax::vt {

inline constexpr std::string_view kCsi = "\x1b[";
// DCS opens a device control string, ST ends it.
inline constexpr std::string_view kDcs = "\x1bP";
inline constexpr std::string_view kStringTerminator = "\x1b\\";

inline constexpr std::string_view kAutowrapOff = "\x1b[?7l";
inline constexpr std::string_view kAutowrapOn = "\x1b[?7h";
inline constexpr std::string_view kCursorHide = "\x1b[?25l";
inline constexpr std::string_view kCursorShow = "\x1b[?25h";
inline constexpr std::string_view kResetScrollRegion = "\x1b[r";
// Save and restore the cursor's place (DECSC, DECRC): setting the scroll
// region moves the cursor home.
inline constexpr std::string_view kSaveCursor =
    "\x1b"
    "7";
inline constexpr std::string_view kRestoreCursor =
    "\x1b"
    "8";
// Erases from the cursor to the row's end (EL).
inline constexpr std::string_view kEraseToRowEnd = "\x1b[K";
// Down one row, scrolling at the region's bottom.
inline constexpr std::string_view kIndex =
    "\x1b"
    "D";
// Down as far as the cursor goes: to the scroll region's bottom from a row
// above it, else to the screen's last row (CUD, never scrolling).
inline constexpr std::string_view kCursorDownToTheEnd = "\x1b[999B";
// Also sent, with numbers: CSI row ; column H (position), CSI top ; bottom r
// (scroll region), CSI style SP q (cursor style), CSI n A and CSI n B (n
// rows up, down; never scrolling), CSI column G (column on the same row).
inline constexpr char kPositionFinal = 'H';
inline constexpr char kRowsUpFinal = 'A';
inline constexpr char kRowsDownFinal = 'B';
inline constexpr char kColumnFinal = 'G';
inline constexpr char kScrollRegionFinal = 'r';
inline constexpr std::string_view kCursorStyleFinal = " q";

// Questions. The cursor position report (CPR) comes last: terminals answer
// in order, so its answer ends the wait for all of them.
inline constexpr std::string_view kCursorPositionQuery = "\x1b[6n";
// Primary device attributes (DA1), which every terminal answers: the
// settings requests below (DECRQSS) go only to one that claims the level
// that defines them (VT320, level 3), as others may show them as text; the
// mode requests (DECRQM) also to older classes, but not to the Linux
// console's (a VT102), which shows their final byte.
inline constexpr std::string_view kDeviceAttributesQuery = "\x1b[c";
inline constexpr int kSettingsRequestsClass = 63;
inline constexpr int kLinuxConsoleClass = 6;
// DECRQSS for the cursor style and for the scroll region.
inline constexpr std::string_view kCursorStyleQuery = "\x1bP$q q\x1b\\";
inline constexpr std::string_view kScrollRegionQuery = "\x1bP$qr\x1b\\";
// DECRQM for autowrap and cursor visibility.
inline constexpr std::string_view kAutowrapQuery = "\x1b[?7$p";
inline constexpr std::string_view kCursorVisibleQuery = "\x1b[?25$p";
inline constexpr int kAutowrapMode = 7;
inline constexpr int kCursorVisibleMode = 25;

// Answers: CSI row ; column R; CSI ? class ; extensions c; DCS validity
// $ r setting ST; CSI ? mode ; state $ y.
inline constexpr char kCursorPositionFinal = 'R';
inline constexpr std::string_view kPrivateAnswerStart = "\x1b[?";
inline constexpr char kDeviceAttributesFinal = 'c';
inline constexpr std::string_view kSettingAnswerMark = "$r";
inline constexpr std::string_view kModeAnswerFinal = "$y";

}  // namespace zembrax::vt
