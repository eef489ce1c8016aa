/*
 * Turns a thrown Failure into a value that a test can compare; an exception of another type passes
 * through to the caller.
 */
#include "support/failure_number.h"

#include "errors/failure.h"

namespace zembrax::testing {

int FailureNumber(const std::function<void()>& work) {
  try {
    work();
  } catch (const Failure& failure) {
    return failure.number();
  }
  return 0;
}

std::string TextOrFailure(const std::function<std::string()>& work) {
  try {
    return work();
  } catch (const Failure& failure) {
    return "error " + std::to_string(failure.number());
  }
}

}  // namespace zembrax::testing
