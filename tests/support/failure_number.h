// What a piece of work fails with, for tests that expect an error number.
#pragma once

#include <functional>
#include <string>

namespace zembrax::testing {

// The error number work fails with, or 0 when it does not fail.
int FailureNumber(const std::function<void()>& work);

// The text work gives, or "error N" when it fails with error number N.
std::string TextOrFailure(const std::function<std::string()>& work);

}  // namespace zembrax::testing
