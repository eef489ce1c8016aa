// One host directory read entry by entry in the order the host keeps them,
// so a pass over a large folder holds one entry at a time and stops where
// its reader has seen enough.
#pragma once

#include <string>

namespace zembrax {

// One entry of a host directory that has a CP437 form.
struct HostEntry {
  // Its name in CP437 with a-z upper-cased: the DOS name component that
  // names it, since components are found without regard to letter case.
  std::string dos_name;
  // Its spelling on the host.
  std::string host_name;

  bool operator==(const HostEntry&) const = default;
};

class EntryStream {
 public:
  virtual ~EntryStream() = default;

  // The next entry with a CP437 form, valid until the next call; none once
  // the directory is read to its end or reading it failed.
  virtual const HostEntry* Next() = 0;
  // Whether the reading stopped at a failure rather than at the end.
  virtual bool Failed() const = 0;
};

}  // namespace zembrax
