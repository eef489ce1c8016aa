/*
 * Maps an errno value to a host condition by a fixed switch, touching no errno itself.
 */
#include "channels/posix_host_condition.h"

#include <cerrno>

namespace zembrax {

HostCondition HostConditionOf(int error) {
  switch (error) {
    // ENOENT can also mean a missing directory; PosixFileHost::Open checks the parent folder
    // itself before coming here.
    case ENOENT:
      return HostCondition::kFileMissing;
    case ENOTDIR:
      return HostCondition::kPathMissing;
    case EACCES:
    case EPERM:
    case EISDIR:
      return HostCondition::kAccessRefused;
    case EROFS:
    case ETXTBSY:
    case EAGAIN:
    case EBUSY:
      return HostCondition::kLocked;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return HostCondition::kNoRoom;
    case EIO:
      return HostCondition::kIoError;
    case ENAMETOOLONG:
      return HostCondition::kNameTooLong;
    case ENXIO:
    case ENODEV:
      return HostCondition::kNoDevice;
    // Running out of descriptors (EMFILE), for one, ends here.
    default:
      return HostCondition::kOther;
  }
}

}  // namespace zembrax
