/*
 * Turns an error number into a short English text by searching a fixed table; a number the table
 * does not hold gives a null pointer, which a caller must test for before using it as a string.
 */
#include "errors/error_table.h"

namespace zembrax {
namespace {

struct ErrorEntry {
  int number;
  // Points to a string literal, so it stays valid for the whole run and is not to be freed.
  const char* meaning;
};

// Searched from the top, so a second entry with the same number would never be reached.
constexpr ErrorEntry kErrorTable[] = {
    {kIllegalFunctionCall, "illegal function call"},
    {kOutOfMemory, "out of memory"},
    {kOutOfStringSpace, "out of string space"},
    {kDeviceTimeout, "device timeout"},
    {kDeviceFault, "device fault"},
    {kOutOfPaper, "out of paper"},
    {kBadFileNameOrNumber, "bad file name or number"},
    {kFileNotFound, "file not found"},
    {kBadFileMode, "bad file mode"},
    {kFileAlreadyOpen, "file already open"},
    {kDeviceIoError, "device I/O error"},
    {kDiskFull, "disk full"},
    {kInputPastEnd, "input past end of file"},
    {kBadRecordNumber, "bad record number"},
    {kBadFileName, "bad file name"},
    {kTooManyFiles, "too many files"},
    {kDeviceUnavailable, "device unavailable"},
    {kPermissionDenied, "permission denied"},
    {kDiskNotReady, "disk not ready"},
    {kDiskMediaError, "disk-media error"},
    {kPathFileAccessError, "path/file access error"},
    {kPathNotFound, "path not found"},
};

}  // namespace

const char* ErrorMeaning(int number) {
  for (const auto& entry : kErrorTable) {
    if (entry.number == number) {
      return entry.meaning;
    }
  }
  return nullptr;
}

}  // namespace zembrax
