/*
 * Feeds byte strings to the decoder and compares what comes out, written as one line of text, with
 * the expected line. Refused bytes appear in that line beside the characters, so a case checks
 * their number and their place as well as the code points. The last test drives the decoder
 * directly to see its state after End().
 */
#include "text/utf8_decoder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace zembrax {
namespace {

// The bytes fed one at a time, then the end: each character as its code
// point in hex, each refused byte as "?", in the order they came out.
std::string Decoded(const std::string& bytes) {
  Utf8Decoder decoder;
  std::string out;
  // Puts a blank before each mark except the first, as the character branch below does, so the
  // expected strings need no blank at either end.
  const auto refuse = [&](std::size_t count) {
    for (; count > 0; --count) {
      out += out.empty() ? "?" : " ?";
    }
  };
  for (const char byte : bytes) {
    const Utf8Decoder::Step step = decoder.Take(static_cast<std::uint8_t>(byte));
    // Refused bytes go first because one step can hold both: in E2 96 'z' the 'z' breaks off two
    // held bytes and is itself a character, giving "? ? 007A".
    refuse(step.refused);
    if (step.character) {
      // Room enough: a blank, at most eight hex digits of a 32-bit value and the closing NUL.
      char hex[16];
      std::snprintf(hex, sizeof hex, "%s%04X", out.empty() ? "" : " ",
                    static_cast<unsigned>(*step.character));
      out += hex;
    }
  }
  // A character cut short by the end of input shows only here; without this call F0 9F 98 would
  // decode to nothing instead of "? ? ?".
  refuse(decoder.End());
  return out;
}

TEST(Utf8Decoder, WellFormedCharactersOfEachLength) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string decoded;
  };
  // The cases sit on both edges of each length and on both sides of the surrogate gap, where a
  // wrong bound in the decoder would show.
  const std::vector<Case> cases = {
      {"ASCII, NUL and DEL included", std::string("A\0\x7F", 3), "0041 0000 007F"},
      {"first of two bytes", "\xC2\x80", "0080"},
      {"Greek capital sigma", "\xCE\xA3", "03A3"},
      {"Greek small pi", "\xCF\x80", "03C0"},
      {"last of two bytes", "\xDF\xBF", "07FF"},
      {"first of three bytes", "\xE0\xA0\x80", "0800"},
      {"light shade", "\xE2\x96\x91", "2591"},
      {"last before the surrogates", "\xED\x9F\xBF", "D7FF"},
      {"first after the surrogates", "\xEE\x80\x80", "E000"},
      {"last of three bytes", "\xEF\xBF\xBF", "FFFF"},
      {"first of four bytes", "\xF0\x90\x80\x80", "10000"},
      {"an emoji", "\xF0\x9F\x98\x80", "1F600"},
      {"a lead in the middle of four", "\xF2\xAB\xB3\x9E", "ABCDE"},
      {"the last code point", "\xF4\x8F\xBF\xBF", "10FFFF"},
      {"characters side by side", "a\xC3\xA9\xE2\x94\x80z", "0061 00E9 2500 007A"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.decoded, Decoded(c.bytes)) << c.name;
  }
}

TEST(Utf8Decoder, IllFormedBytesAreRefusedOneByOne) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string decoded;
  };
  // Each byte of a bad sequence counts. In E0 83 87 the 83 lies below A0, the lowest second byte
  // after E0, so that step refuses two bytes; 87 then begins nothing and is the third.
  const std::vector<Case> cases = {
      // Overlong forms: a second spelling of a character.
      {"overlong slash, C0 lead", "\xC0\xAF", "? ?"},
      {"overlong DEL, C1 lead", "\xC1\xBF", "? ?"},
      {"overlong C cedilla in three bytes", "\xE0\x83\x87!", "? ? ? 0021"},
      {"overlong U+07FF in three bytes", "\xE0\x9F\xBF", "? ? ?"},
      {"overlong C cedilla in four bytes", "\xF0\x80\x83\x87!", "? ? ? ? 0021"},
      {"overlong U+FFFF in four bytes", "\xF0\x8F\xBF\xBF", "? ? ? ?"},
      // Surrogates: halves of UTF-16 pairs, no characters.
      {"first surrogate", "\xED\xA0\x80", "? ? ?"},
      {"last surrogate", "\xED\xBF\xBF", "? ? ?"},
      // Past U+10FFFF.
      {"U+110000", "\xF4\x90\x80\x80", "? ? ? ?"},
      {"F5 lead", "\xF5\x80\x80\x80", "? ? ? ?"},
      {"FF", "\xFF", "?"},
      // Broken and stray.
      {"a lone continuation byte", "a\x80z", "0061 ? 007A"},
      {"one continuation too many", "\xC3\xA9\xA9", "00E9 ?"},
      {"broken by ASCII", "\xE2\x96z", "? ? 007A"},
      {"broken by a new character", "\xC3\xC3\xA9", "? 00E9"},
      {"cut short at the end", "\xF0\x9F\x98", "? ? ?"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.decoded, Decoded(c.bytes)) << c.name;
  }
}

TEST(Utf8Decoder, EndDropsABegunCharacterAndStartsAfresh) {
  Utf8Decoder decoder;
  EXPECT_FALSE(decoder.Take(0xE2).character);
  EXPECT_FALSE(decoder.Take(0x96).character);
  EXPECT_TRUE(decoder.Pending());
  EXPECT_EQ(2U, decoder.End());
  EXPECT_FALSE(decoder.Pending());
  // The first End() cleared the count, so the two bytes are not reported again.
  EXPECT_EQ(0U, decoder.End());
  // The continuation byte that would have ended it is stray now.
  EXPECT_EQ(1U, decoder.Take(0x91).refused);
  // A refused stray byte leaves nothing pending, so the next ASCII byte comes out at once.
  const Utf8Decoder::Step step = decoder.Take('q');
  EXPECT_EQ(0U, step.refused);
  EXPECT_EQ(U'q', step.character);
}

}  // namespace
}  // namespace zembrax
