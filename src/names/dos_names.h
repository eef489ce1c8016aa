// The DOS name rules on the Linux host: drive C: is the host's root, its
// current directory the process's working directory.
//
// A name resolves to the host directory that its own components start from
// and those components. A name from the root starts at "/"; a relative one
// starts at the host's working directory taken as the host spells it (no 8.3
// name, no CP437 form needed), less a folder for each ".." that climbs into
// it. The components the name gave are upper case and 8.3 as the rules left
// them, in CP437, and only they are judged.
//
// Names here are CP437 bytes; host_path.h finds them on the host.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace zembrax {

// The fields of an 8.3 name: at most 8 characters before its dot, 3 after.
inline constexpr std::size_t kNameLength = 8;
inline constexpr std::size_t kExtensionLength = 3;

// A name as the rules resolved it. Two names that resolve equal are the same
// file.
struct ResolvedName {
  // The host directory the components start from, as the host spells it:
  // "/", or a path such as "/home/ann" with no trailing "/".
  std::string host_start;
  // The components the name gave, joined with "\" ("" when none); the full
  // DOS name the rules judge is "C:\" and these.
  std::string own_path;

  bool operator==(const ResolvedName&) const = default;
};

// A name normalised by the rules, the one reading every caller makes of a
// whole name: upper case, its drive judged, its path resolved up to its last
// component, which is kept as given for the caller to judge (an open takes
// it as a component of the path, a find as its pattern).
struct NormalisedName {
  // The folder the last component is in.
  ResolvedName folder;
  // The text after the last separator, upper case; "" when the name ends
  // at one.
  std::string last;
};

// What name normalises to, relative names put behind host_cwd (a host path
// such as "/home/ann"). "\" and "/" both separate. The 129-character limit
// counts the drive and the components of the folder. Throws Failure 64 (bad
// name) or 68 (unknown drive).
NormalisedName NormaliseName(const std::string& name, const std::string& host_cwd);

// What name resolves to: its normalised folder with the last component added
// to it as a path step or an 8.3 component. A trailing separator is ignored,
// so "C:\TOOLS\" names the directory C:\TOOLS. The 129-character limit
// counts the drive and all the components the name gave. Throws Failure 64
// (bad name) or 68 (unknown drive).
ResolvedName ResolveName(const std::string& name, const std::string& host_cwd);

// Whether a DOS name is an 8.3 name that an open could name: the rules,
// applied to it alone, leave it as it is (no cut, no dropped dot, no bad
// character, no separator).
bool IsShortName(const std::string& dos_name);

// Whether name's path starts at the root after its optional drive, so that it
// resolves without any current directory.
bool StartsAtRoot(const std::string& name);

// The host directory name resolves in: the root for a name that starts there,
// else what working_directory() answers, asked only then since the working
// directory may be gone (none).
template <typename WorkingDirectory>
std::optional<std::string> DirectoryToResolveIn(const std::string& name,
                                                const WorkingDirectory& working_directory) {
  return StartsAtRoot(name) ? std::optional<std::string>("/") : working_directory();
}

}  // namespace zembrax
