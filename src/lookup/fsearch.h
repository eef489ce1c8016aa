// Counting the directory entries that match a name, through the DOS find
// calls of the software-interrupt routine.
#pragma once

#include <cstdint>
#include <string>

#include "lookup/register_block.h"
#include "lookup/software_interrupt.h"

namespace zembrax {

class DirectorySearch {
 public:
  // A search that calls DOS through dos, with its register record all zero.
  explicit DirectorySearch(SoftwareInterrupt& dos);

  // Appends a zero byte to name and counts the entries matching it that are
  // not plain directories (attribute exactly 10h): 0 to 100, or 101 for more.
  // A missing path or no match gives 0.
  void FSEARCH(std::string& name, std::int16_t& count);

 private:
  // Calls the DOS function with al 0; the other registers as they stand.
  void CallDos(std::uint8_t function);

  SoftwareInterrupt& dos_;
  // Kept: the run's one record; a field not set before a call keeps what the
  // previous call returned.
  RegisterBlock registers_;
};

}  // namespace zembrax
