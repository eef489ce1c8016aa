// Any bytes through the UTF-8 decoder: every byte is refused or belongs to
// one character, and each character is a Unicode scalar value that came from
// exactly its shortest encoding, so no second spelling of a character and no
// surrogate gets through.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "check.h"
#include "text/utf8_decoder.h"
#include "text/utf8_encoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  zembrax::Utf8Decoder decoder;
  std::size_t accounted = 0;  // bytes refused or of a character so far
  for (std::size_t at = 0; at < bytes.size(); ++at) {
    const zembrax::Utf8Decoder::Step step = decoder.Take(data[at]);
    accounted += step.refused;
    if (step.character) {
      const char32_t c = *step.character;
      CHECK(c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF));
      const std::string encoded = zembrax::Utf8Of(c);
      // Its bytes are the ones after those accounted for, up to this one.
      CHECK(accounted + encoded.size() == at + 1);
      CHECK(bytes.substr(accounted, encoded.size()) == encoded);
      accounted += encoded.size();
    }
    CHECK(decoder.Pending() == (accounted <= at));
  }
  accounted += decoder.End();
  CHECK(accounted == bytes.size());
  CHECK(!decoder.Pending());
  return 0;
}
