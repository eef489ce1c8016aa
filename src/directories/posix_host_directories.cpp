/*
 * Answers questions about host directories through POSIX calls and std::filesystem, reporting
 * failures as empty results instead of exceptions for the system's errors. Reading a directory
 * hands out a stream that owns the open handle and decodes one name at a time. The encoding given
 * at construction governs both directions, from host names to DOS names and back.
 */
#include "directories/posix_host_directories.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "directories/dos_attributes.h"
#include "text/dos_text.h"

namespace zembrax {

namespace fs = std::filesystem;

namespace {

// readdir's entries as they come, each decoded into the one entry kept.
class Stream : public EntryStream {
 public:
  Stream(DIR* directory, HostEncoding encoding) : directory_(directory), encoding_(encoding) {}
  // A copy would close the same handle a second time.
  Stream(const Stream&) = delete;
  Stream& operator=(const Stream&) = delete;
  ~Stream() override { closedir(directory_); }

  const HostEntry* Next() override {
    for (;;) {
      // readdir returns null both at the end and on an error, and sets errno only for the error,
      // so errno must be zero before each call.
      errno = 0;
      const dirent* found = readdir(directory_);
      if (found == nullptr) {
        failed_ = errno != 0;
        return nullptr;
      }
      const std::string_view host_name = found->d_name;
      if (host_name == "." || host_name == "..") {
        continue;
      }
      if (std::optional<std::string> name = DosSpelling(host_name, encoding_)) {
        entry_.dos_name = UpperCase(*name);
        entry_.host_name = host_name;
        // The pointer leads to the one entry kept here, which the next call overwrites.
        return &entry_;
      }
    }
  }

  bool Failed() const override { return failed_; }

 private:
  DIR* directory_;
  HostEncoding encoding_;
  HostEntry entry_;
  bool failed_ = false;
};

}  // namespace

bool IsMarkedReadOnly(mode_t mode) { return (mode & S_IWUSR) == 0; }

std::optional<std::string> PosixHostDirectories::WorkingDirectory() {
  std::error_code error;
  const fs::path cwd = fs::current_path(error);
  if (error) {
    return std::nullopt;
  }
  return cwd.string();
}

std::unique_ptr<EntryStream> PosixHostDirectories::Read(const std::string& host_directory) {
  DIR* directory = opendir(host_directory.c_str());
  // A missing path and a path to a plain file both end here.
  if (directory == nullptr) {
    return nullptr;
  }
  return std::make_unique<Stream>(directory, encoding_);
}

bool PosixHostDirectories::Exists(const std::string& host_path) {
  std::error_code error;
  // symlink_status looks at the link itself, so a dead link counts as existing; a status that
  // cannot be had counts as absent.
  return fs::exists(fs::symlink_status(host_path, error));
}

std::optional<std::uint8_t> PosixHostDirectories::AttributeOf(const std::string& host_path) {
  struct stat status {};
  // stat follows links, so a dead link has no attribute although Exists finds it.
  if (stat(host_path.c_str(), &status) != 0) {
    return std::nullopt;
  }
  std::uint8_t attribute = S_ISDIR(status.st_mode) ? kDirectoryAttribute : kArchiveAttribute;
  // Both tests are needed: root passes the access check even when the owner's write bit is clear,
  // and a file of another user may have that bit set. AT_EACCESS asks for the effective user, the
  // one that opens go by.
  if (IsMarkedReadOnly(status.st_mode) ||
      faccessat(AT_FDCWD, host_path.c_str(), W_OK, AT_EACCESS) != 0) {
    attribute |= kReadOnlyAttribute;
  }
  return attribute;
}

std::string PosixHostDirectories::Spelling(const std::string& name) {
  return HostSpelling(name, encoding_);
}

}  // namespace zembrax
