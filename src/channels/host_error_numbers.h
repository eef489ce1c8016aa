// The error numbers of the host's conditions, as the channels report them.
#pragma once

#include "channels/file_host.h"

namespace zembrax {

// The error number of a host condition met while reading, writing, closing
// or opening an existing file.
int ErrorNumberOf(HostCondition condition);

}  // namespace zembrax
