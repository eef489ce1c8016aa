/*
 * Checks the encoder on both sides of each change of length, where a wrong limit would give a byte
 * too many or too few.
 */
#include "text/utf8_encoder.h"

#include <gtest/gtest.h>

#include <string>

namespace zembrax {
namespace {

TEST(Utf8Of, EachLengthUpToItsLastValue) {
  struct Case {
    char32_t code_point;
    std::string bytes;
  };
  // NUL is built by count, since a literal would end before it.
  const Case cases[] = {
      {0x00, std::string(1, '\0')},
      {0x7F, "\x7F"},
      {0x80, "\xC2\x80"},
      {0xC7, "\xC3\x87"},  // Ç
      {0x7FF, "\xDF\xBF"},
      {0x800, "\xE0\xA0\x80"},
      {0x2592, "\xE2\x96\x92"},
      {0xFFFD, "\xEF\xBF\xBD"},
      {0x10000, "\xF0\x90\x80\x80"},
      {0x10FFFF, "\xF4\x8F\xBF\xBF"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<unsigned>(c.code_point));
    EXPECT_EQ(c.bytes, Utf8Of(c.code_point));
  }
}

}  // namespace
}  // namespace zembrax
