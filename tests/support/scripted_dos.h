// For tests: DOS's find calls answered from a script, each call recorded, so
// the directory search can be checked on entries no host directory gives.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "lookup/dos_find_calls.h"
#include "lookup/transfer_area.h"

namespace zembrax::testing {

class ScriptedDos : public DosFindCalls {
 public:
  enum class Kind { kSetTransferArea, kFindFirst, kFindNext };
  struct Call {
    Kind kind;
    std::string name;                 // find first: the name up to its zero
    std::uint8_t attribute_mask = 0;  // find first
  };

  // Added to a DOS code to make it an answer of the script.
  static constexpr int kErrorCode = 256;

  // Each answer serves one find: the attribute byte of an entry delivered
  // or, from kErrorCode up, that code. After the last answer every find
  // ends with 18, no more files.
  explicit ScriptedDos(std::vector<int> answers) : answers_(std::move(answers)) {}

  void SetTransferArea(TransferArea& area) override {
    calls_.push_back({Kind::kSetTransferArea, {}});
    area_ = &area;
  }
  dos::FindCode FindFirst(const std::string& name, std::uint8_t attribute_mask) override {
    calls_.push_back({Kind::kFindFirst, name.substr(0, name.find('\0')), attribute_mask});
    return Answer();
  }
  dos::FindCode FindNext() override {
    calls_.push_back({Kind::kFindNext, {}});
    return Answer();
  }

  const std::vector<Call>& calls() const { return calls_; }

 private:
  dos::FindCode Answer() {
    if (area_ == nullptr) {
      throw std::logic_error("a find before the transfer area was set");
    }
    if (next_ == answers_.size()) {
      return dos::FindCode::kNoMoreFiles;
    }
    const int answer = answers_[next_++];
    if (answer >= kErrorCode) {
      return static_cast<dos::FindCode>(answer - kErrorCode);
    }
    area_->Deliver({}, static_cast<std::uint8_t>(answer), "ENTRY.COM");
    return dos::FindCode::kFound;
  }

  std::vector<int> answers_;
  std::size_t next_ = 0;
  TransferArea* area_ = nullptr;
  std::vector<Call> calls_;
};

}  // namespace zembrax::testing
