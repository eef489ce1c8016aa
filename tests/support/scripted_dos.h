// For tests: DOS's find calls answered from a script, each call recorded, so
// the directory search can be checked call by call. The DOS layout is spelt
// out here, not taken from the search's own constants, so that a wrong
// constant there shows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "lookup/data_segment.h"
#include "lookup/register_block.h"
#include "lookup/software_interrupt.h"

namespace zembrax::testing {

class ScriptedDos : public SoftwareInterrupt {
 public:
  struct Call {
    std::int16_t number;
    RegisterBlock in;
    std::string at_ds_dx;  // the text at ds:dx when the call came
  };

  // Added to a DOS error code to make it an answer of the script.
  static constexpr int kErrorCode = 256;
  // What every call leaves in bx, a register the search never sets.
  static constexpr std::uint16_t kUntouched = 0xB0B0;

  // Each answer serves one find: the attribute byte of an entry delivered
  // or, from kErrorCode up, that error code in ax. After the last answer
  // every find ends with 18, no more files.
  explicit ScriptedDos(std::vector<int> answers) : answers_(std::move(answers)) {}

  DataSegment& data_segment() override { return segment_; }

  // Any call but setting the transfer area is taken as a find.
  void Interrupt(std::int16_t& number, RegisterBlock& in, RegisterBlock& out) override {
    calls_.push_back({number, in, segment_.ReadTerminated(in.dx)});
    RegisterBlock registers = in;
    registers.bx = kUntouched;
    if (in.ax == 0x1A00) {
      area_ = in.dx;
      area_when_set_ = segment_.Read(in.dx, 127);
    } else if (next_ < answers_.size() && answers_[next_] < kErrorCode) {
      segment_.Write(static_cast<std::uint16_t>(area_ + 21),
                     std::string(1, static_cast<char>(answers_[next_++])));
      registers.ax = 0;
    } else {
      registers.ax =
          static_cast<std::uint16_t>(next_ < answers_.size() ? answers_[next_++] - kErrorCode : 18);
    }
    out = registers;
  }

  const std::vector<Call>& calls() const { return calls_; }
  // The transfer area's 127 bytes as they stood when it was set.
  const std::string& area_when_set() const { return area_when_set_; }

 private:
  DataSegment segment_{0x0800};
  std::vector<int> answers_;
  std::size_t next_ = 0;
  std::uint16_t area_ = 0;
  std::string area_when_set_;
  std::vector<Call> calls_;
};

}  // namespace zembrax::testing
