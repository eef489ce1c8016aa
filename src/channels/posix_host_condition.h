// Why a POSIX call failed, as the host's answers name it.
#pragma once

#include "channels/file_host.h"

namespace zembrax {

// The condition of the error number a failed call left in errno.
HostCondition HostConditionOf(int error);

}  // namespace zembrax
