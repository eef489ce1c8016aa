// The one way a failed operation travels: an exception carrying its error
// number, caught once by the run flow and handed to the trap in force.
#pragma once

#include <exception>

namespace zembrax {

class Failure : public std::exception {
 public:
  explicit Failure(int number) noexcept : number_(number) {}

  // The error number, 1 to 255, as listed in the error table.
  int number() const noexcept { return number_; }

 private:
  int number_;
};

}  // namespace zembrax
