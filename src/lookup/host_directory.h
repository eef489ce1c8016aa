// The host side of a DOS find: which host directory a drive and path select,
// and the entries of it that DOS would see, with their attribute bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "text/host_encoding.h"

namespace zembrax {

inline constexpr std::uint8_t kReadOnlyAttribute = 0x01;
inline constexpr std::uint8_t kDirectoryAttribute = 0x10;
inline constexpr std::uint8_t kArchiveAttribute = 0x20;

struct ShortEntry {
  std::string name;       // the 8.3 name, upper case, in CP437
  std::string host_name;  // its spelling on the host
};

// The host path of the directory that a DOS drive and path (such as "C:",
// "..\SUB\" or "" for the current one) select, relative names put behind
// cwd (a host path as the host spells it); none when it does not exist or
// fails the name rules.
std::optional<std::string> HostDirectoryOf(const std::string& dos_directory, const std::string& cwd,
                                           HostEncoding encoding);

// The entries of a host directory that the name rules leave as they are,
// so the channel layer can open them by their upper-cased names; one entry
// per such name (the first host spelling in byte order), in that order.
// Entries whose names have no CP437 form are left out. None when the
// directory cannot be listed.
std::optional<std::vector<ShortEntry>> ListShortEntries(const std::string& host_directory,
                                                        HostEncoding encoding);

// The attribute byte of a host entry: directory 10h, anything else 20h, plus
// 01h when the user may not write it. None when the entry has gone or is a
// link that leads nowhere.
std::optional<std::uint8_t> AttributeOf(const std::string& host_path);

}  // namespace zembrax
