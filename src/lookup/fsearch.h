// Counting the directory entries that match a name, through the DOS find
// calls.
#pragma once

#include <cstdint>
#include <string>

#include "lookup/dos_find_calls.h"

namespace zembrax {

class DirectorySearch {
 public:
  // A search that asks dos for the entries.
  explicit DirectorySearch(DosFindCalls& dos);

  // Appends a zero byte to name and counts the entries matching it that are
  // not plain directories (attribute exactly 10h): 0 to 100, or 101 for more.
  // A missing path or no match gives 0. Throws Failure 14 for a name that
  // does not fit the program's data segment.
  void FSEARCH(std::string& name, std::int16_t& count);

 private:
  DosFindCalls& dos_;
};

}  // namespace zembrax
