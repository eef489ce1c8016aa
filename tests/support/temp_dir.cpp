/*
 * Owns a uniquely named folder for the life of one object and does file work inside it. The
 * constructor creates the folder, the other methods join their relative names to its path, and the
 * destructor removes the tree. Failures to create, write or read are reported as GoogleTest
 * failures, while errors during removal are ignored.
 */
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace zembrax::testing {

namespace fs = std::filesystem;

TempDir::TempDir() {
  // An 8.3 name, so that tests can also reach the folder by its absolute DOS name.
  std::string pattern = (fs::temp_directory_path() / "zbXXXXXX").string();
  // mkdtemp replaces the X's in place, so pattern holds the real name afterwards.
  if (mkdtemp(pattern.data()) == nullptr) {
    ADD_FAILURE() << "mkdtemp failed";
  }
  path_ = pattern;
  // Children that drop root rights must still reach it.
  fs::permissions(path_, fs::perms::all);
}

TempDir::~TempDir() {
  std::error_code ignored;
  // Tests may leave read-only folders behind; make them removable first.
  for (auto it = fs::recursive_directory_iterator(path_, ignored);
       it != fs::recursive_directory_iterator(); it.increment(ignored)) {
    // Links are skipped because changing permissions follows them and could alter a folder outside
    // this tree. A folder gets its rights back before the iterator's next step tries to enter it.
    if (it->is_directory(ignored) && !it->is_symlink(ignored)) {
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
  }
  fs::remove_all(path_, ignored);
}

void TempDir::Write(const std::string& relative, const std::string& bytes) const {
  const fs::path target = *this / relative;
  fs::create_directories(target.parent_path());
  std::ofstream out(target, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) {
    ADD_FAILURE() << "cannot write " << target;
  }
}

void TempDir::MakeDir(const std::string& relative) const {
  fs::create_directories(*this / relative);
}

std::string TempDir::Read(const std::string& relative) const {
  std::ifstream in(*this / relative, std::ios::binary);
  if (!in) {
    ADD_FAILURE() << "cannot read " << relative;
    return {};
  }
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

bool TempDir::Exists(const std::string& relative) const {
  std::error_code ignored;
  // Looks at the link itself, so a dangling link counts as existing.
  return fs::exists(fs::symlink_status(*this / relative, ignored));
}

std::string TempDir::Listing(const std::string& relative) const {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(relative.empty() ? path_ : *this / relative)) {
    names.push_back(entry.path().filename().string());
  }
  // Directory iteration has no set order; sorting makes the joined text comparable.
  std::sort(names.begin(), names.end());
  std::string joined;
  for (const auto& name : names) {
    joined += (joined.empty() ? "" : " ") + name;
  }
  return joined;
}

}  // namespace zembrax::testing
