/*
 * Turns a host call's condition into an error number by a stateless switch, with a general access
 * error as the fallback.
 */
#include "channels/host_error_numbers.h"

#include "errors/error_table.h"

namespace zembrax {

int ErrorNumberOf(HostCondition condition) {
  switch (condition) {
    case HostCondition::kFileMissing:
      return kFileNotFound;
    case HostCondition::kPathMissing:
      return kPathNotFound;
    // Covers locks and read-only file systems; kAccessRefused takes the fallback instead.
    case HostCondition::kLocked:
      return kPermissionDenied;
    case HostCondition::kNoRoom:
      return kDiskFull;
    case HostCondition::kIoError:
      return kDeviceIoError;
    case HostCondition::kNameTooLong:
      return kBadFileName;
    case HostCondition::kNoDevice:
      return kDeviceUnavailable;
    // Even kNone yields an error number, so callers must check ok() first.
    case HostCondition::kNone:
    case HostCondition::kAccessRefused:
    case HostCondition::kOther:
      break;
  }
  return kPathFileAccessError;
}

}  // namespace zembrax
