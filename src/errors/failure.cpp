/*
 * Supplies the exception's text from the error table, or a fixed fallback.
 */
#include "errors/failure.h"

#include "errors/error_table.h"

namespace zembrax {

const char* Failure::what() const noexcept {
  const char* meaning = ErrorMeaning(number_);
  return meaning != nullptr ? meaning : "unknown error";
}

}  // namespace zembrax
