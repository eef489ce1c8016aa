// For tests, loaded before the C library (LD_PRELOAD): every pthread_join
// fails, as joins were seen to under emulation, and leaves the thread as it
// was. Each call creates the file named by ZEMBRAX_JOIN_MARK, so a test
// knows the failure was met.
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>

extern "C" int pthread_join(pthread_t /*thread*/, void** /*result*/) {
  if (const char* mark = std::getenv("ZEMBRAX_JOIN_MARK"); mark != nullptr) {
    const int fd = open(mark, O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0) {
      close(fd);
    }
  }
  return EINVAL;
}
