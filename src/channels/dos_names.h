// The DOS name rules on the Linux host: drive C: is the host's root, its
// current directory the process's working directory.
#pragma once

#include <string>

namespace zembrax {

// The full DOS name ("C:\DIR\FILE.EXT") that name resolves to, relative names
// put behind host_cwd. Throws Failure 64 (bad name) or 68 (unknown drive).
std::string FullDosName(const std::string& name, const std::string& host_cwd);

// The host path of a full DOS name, each existing component found without
// regard to letter case; components that do not exist keep the DOS spelling.
std::string HostPathOf(const std::string& full_dos_name);

}  // namespace zembrax
