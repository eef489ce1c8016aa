#include "terminal/failure_line.h"

#include <sys/stat.h>
#include <unistd.h>

#include <string_view>

#include "terminal/wire/write_all.h"

namespace zembrax {
namespace {

bool SameFile(int fd, int other_fd) {
  struct stat one {};
  struct stat other {};
  return fstat(fd, &one) == 0 && fstat(other_fd, &other) == 0 && one.st_dev == other.st_dev &&
         one.st_ino == other.st_ino;
}

}  // namespace

void TellScriptWhy(std::string_view why) noexcept {
  if (isatty(STDOUT_FILENO) == 1 || SameFile(STDOUT_FILENO, STDERR_FILENO)) {
    return;
  }
  // In pieces, allocating nothing: the line also tells that memory ran out.
  // Nothing is left to tell when a write fails too.
  for (const std::string_view part : {std::string_view("zembrax: "), why, std::string_view("\n")}) {
    if (!WriteAll(STDERR_FILENO, part.data(), part.size())) {
      return;
    }
  }
}

}  // namespace zembrax
