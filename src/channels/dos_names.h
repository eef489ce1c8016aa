// The DOS name rules on the Linux host: drive C: is the host's root, its
// current directory the process's working directory.
//
// A full DOS name is "C:\" followed by its components joined with "\", with
// no "." or ".." left and no trailing "\" (the root alone is "C:\"). The
// components of the host's working directory, put in front of a relative
// name, keep the host's own spelling (for instance "C:\home\ann\PROG.COM");
// the components the name itself gave are upper case and 8.3 as the rules
// left them.
//
// Names here are CP437 bytes; the host spells them as its encoding says, and
// a host entry whose name has no CP437 form is not seen.
#pragma once

#include <optional>
#include <string>

#include "text/host_encoding.h"

namespace zembrax {

// The full DOS name that name resolves to, relative names put behind host_cwd
// (a host path such as "/home/ann"). "\" and "/" both separate; a trailing
// separator is ignored, so "C:\TOOLS\" names the directory C:\TOOLS. The
// 129-character limit counts the drive and the components the name gave, not
// the host's working directory. Throws Failure 64 (bad name), 68 (unknown
// drive) or 76 (a working directory whose name holds a backslash).
std::string FullDosName(const std::string& name, const std::string& host_cwd);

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

// The host path of a full DOS name, each existing component found without
// regard to letter case (an exact match first, else the first host spelling
// in byte order); components that do not exist keep the DOS spelling.
std::string HostPathOf(const std::string& full_dos_name, HostEncoding encoding);

// The process's working directory as the name rules take it: a host path in
// CP437. None when it is gone or a folder of it has no CP437 form.
std::optional<std::string> WorkingDirectoryName(HostEncoding encoding);

}  // namespace zembrax
