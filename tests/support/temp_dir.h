// A fresh directory under the system's temporary folder, removed with its
// contents when the object goes; files in it are made and read by name.
#pragma once

#include <string>

namespace zembrax::testing {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  // The host path of a name relative to the directory.
  std::string operator/(const std::string& relative) const { return path_ + "/" + relative; }

  // Writes bytes into a file (making missing parent directories), replacing it.
  void Write(const std::string& relative, const std::string& bytes) const;
  // Makes a directory (and its parents).
  void MakeDir(const std::string& relative) const;
  // The file's bytes; fails the test when it cannot be read.
  std::string Read(const std::string& relative) const;
  bool Exists(const std::string& relative) const;
  // The names directly inside the directory (or a subdirectory), sorted.
  std::string Listing(const std::string& relative = "") const;

 private:
  std::string path_;
};

}  // namespace zembrax::testing
