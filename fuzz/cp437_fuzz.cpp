// Any bytes, read as UTF-8, give at most one CP437 byte each, and text that
// converts whole comes back to the very same bytes; read as CP437, any bytes
// survive the trip to UTF-8 and back.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "check.h"
#include "text/cp437.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  const std::string substituted = zembrax::Cp437FromUtf8Substituting(bytes);
  CHECK(substituted.size() <= bytes.size());
  const std::optional<std::string> whole = zembrax::Cp437FromUtf8(bytes);
  if (whole) {
    CHECK(*whole == substituted);
    CHECK(zembrax::Utf8FromCp437(*whole) == bytes);
  } else {
    CHECK(substituted.find(zembrax::kNoCp437Form) != std::string::npos);
  }

  CHECK(zembrax::Cp437FromUtf8(zembrax::Utf8FromCp437(bytes)) == std::string(bytes));
  return 0;
}
