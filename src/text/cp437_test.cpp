/*
 * Checks the code page tables and the text conversions built on them from both ends: known bytes
 * against their glyphs, then every byte there and back. Two readings of a byte are kept apart
 * throughout. On the screen a control byte has a glyph, while in text it stays the ASCII control
 * character, so byte 1 is U+263A in the first reading and U+0001 in the second.
 */
#include "text/cp437.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace zembrax {
namespace {

TEST(Cp437, GlyphsOfKnownBytes) {
  struct Case {
    std::uint8_t byte;
    std::string glyph;
  };
  const std::vector<Case> cases = {
      {0x00, " "},      {0x01, "\u263A"}, {0x0D, "\u266A"}, {0x1B, "\u2190"}, {0x20, " "},
      {0x41, "A"},      {0x7E, "~"},      {0x7F, "\u2302"}, {0x80, "\u00C7"}, {0x82, "\u00E9"},
      {0x9E, "\u20A7"}, {0xB0, "\u2591"}, {0xC9, "\u2554"}, {0xDB, "\u2588"}, {0xE1, "\u00DF"},
      {0xE6, "\u00B5"}, {0xFB, "\u221A"}, {0xFE, "\u25A0"}, {0xFF, "\u00A0"},
  };
  for (const auto& c : cases) {
    // The braces turn the byte into an int, so a failure prints a number and not a raw character.
    EXPECT_EQ(c.glyph, Cp437Glyph(c.byte)) << int{c.byte};
  }
}

TEST(Cp437, EveryByteShowsAsOnePrintableCharacter) {
  std::set<std::string> glyphs;
  // Starts at 1 because byte 0 shows the same blank as byte 32, which would spoil the count of
  // distinct glyphs below.
  for (int byte = 1; byte < 256; ++byte) {
    const std::string glyph(Cp437Glyph(static_cast<std::uint8_t>(byte)));
    ASSERT_FALSE(glyph.empty());
    // Where char is signed, a lead byte such as 0xE2 would compare as negative; the cast keeps it
    // above 0x20.
    EXPECT_GE(static_cast<unsigned char>(glyph[0]), 0x20) << "control byte for " << byte;
    EXPECT_NE(0x7F, static_cast<unsigned char>(glyph[0])) << byte;
    glyphs.insert(glyph);
  }
  EXPECT_EQ(255U, glyphs.size()) << "two bytes share a glyph";
}

// Decodes each glyph's UTF-8 by hand, so the reverse lookup is tested without leaning on the
// project's own decoder.
TEST(Cp437, HighGlyphsMapBackToTheirBytes) {
  for (int byte = 128; byte < 256; ++byte) {
    const std::string glyph(Cp437Glyph(static_cast<std::uint8_t>(byte)));
    char32_t code_point = 0;
    const auto lead = static_cast<unsigned char>(glyph[0]);
    // A three-byte lead carries 4 bits and a two-byte lead 5. For byte 0xB0 the glyph is E2 96 91:
    // the lead gives 2, the next byte makes it 0x96 and the last 0x2591.
    code_point = lead >= 0xE0 ? lead & 0x0F : lead & 0x1F;
    for (std::size_t i = 1; i < glyph.size(); ++i) {
      code_point = (code_point << 6) | (static_cast<unsigned char>(glyph[i]) & 0x3F);
    }
    // An empty optional equals no byte, so a glyph missing from the reverse table fails here too.
    EXPECT_EQ(byte, Cp437FromCodePoint(code_point)) << byte;
  }
  EXPECT_FALSE(Cp437FromCodePoint(U'A')) << "ASCII arrives as itself, not through the table";
  EXPECT_FALSE(Cp437FromCodePoint(U'\u263A')) << "the glyphs of control bytes are not typed";
  EXPECT_FALSE(Cp437FromCodePoint(U'\u20AC'));
}

TEST(Cp437, TextToUtf8KeepsAsciiAndGivesHighBytesTheirCharacters) {
  EXPECT_EQ("PROG.COM", Utf8FromCp437("PROG.COM"));
  EXPECT_EQ("\u00C7.BAS", Utf8FromCp437("\x80.BAS"));
  EXPECT_EQ("caf\u00E9 \u00A0\u2591", Utf8FromCp437("caf\x82 \xFF\xB0"));
  // Text, not the screen: bytes below 128 are the ASCII characters, not glyphs.
  EXPECT_EQ(std::string("\x01\x1A\x7F\0", 4), Utf8FromCp437(std::string("\x01\x1A\x7F\0", 4)));
}

TEST(Cp437, EveryByteComesBackFromItsUtf8) {
  for (int byte = 0; byte < 256; ++byte) {
    // Built by count and not from a C string, so that byte 0 makes a text of one byte and not an
    // empty one.
    const std::string cp437(1, static_cast<char>(byte));
    EXPECT_EQ(cp437, Cp437FromUtf8(Utf8FromCp437(cp437))) << byte;
  }
}

TEST(Cp437, Utf8ToText) {
  struct Case {
    std::string utf8;
    std::optional<std::string> cp437;  // none: not all of it can be CP437
    std::string substituted;
  };
  // A whole character without a CP437 form gives one SUB, however many bytes it has; ill-formed
  // input gives one SUB for each byte. So the four bytes of U+1F600 leave one, and the four of F4
  // 90 80 80 leave four.
  const std::vector<Case> cases = {
      {"prog.com", "prog.com", "prog.com"},
      {"\u00C7.COM", "\x80.COM", "\x80.COM"},
      {"\u00E9t\u00E9", "\x82t\x82", "\x82t\x82"},
      {"\u65E5\u672C.bas", std::nullopt, "\x1A\x1A.bas"},  // CJK: no CP437 form
      {"e\u0301", std::nullopt, "e\x1A"},                  // a combining accent has none
      {"\u263A", std::nullopt, "\x1A"},      // a control byte's screen glyph is no character of it
      {"\u20AC", std::nullopt, "\x1A"},      // the euro sign
      {"\U0001F600", std::nullopt, "\x1A"},  // four bytes, one character
      {"a\x82z", std::nullopt, "a\x1Az"},    // a lone continuation byte
      {"\xC3", std::nullopt, "\x1A"},        // cut short at the end
      {"\xE6\x97.", std::nullopt, "\x1A\x1A."},                // cut short before another character
      {"\xC0\xAF", std::nullopt, "\x1A\x1A"},                  // overlong "/"
      {"\xED\xA0\x80", std::nullopt, "\x1A\x1A\x1A"},          // a surrogate
      {"\xF4\x90\x80\x80", std::nullopt, "\x1A\x1A\x1A\x1A"},  // past U+10FFFF
      {"\xFF", std::nullopt, "\x1A"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.cp437, Cp437FromUtf8(c.utf8)) << c.utf8;
    // Where the strict conversion gives a text, the substituting one must give the same.
    EXPECT_EQ(c.substituted, Cp437FromUtf8Substituting(c.utf8)) << c.utf8;
  }
}

}  // namespace
}  // namespace zembrax
