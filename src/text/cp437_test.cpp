#include "text/cp437.h"

#include <gtest/gtest.h>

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
    EXPECT_EQ(c.glyph, Cp437Glyph(c.byte)) << int{c.byte};
  }
}

TEST(Cp437, EveryByteShowsAsOnePrintableCharacter) {
  std::set<std::string> glyphs;
  for (int byte = 1; byte < 256; ++byte) {
    const std::string glyph(Cp437Glyph(static_cast<std::uint8_t>(byte)));
    ASSERT_FALSE(glyph.empty());
    EXPECT_GE(static_cast<unsigned char>(glyph[0]), 0x20) << "control byte for " << byte;
    EXPECT_NE(0x7F, static_cast<unsigned char>(glyph[0])) << byte;
    glyphs.insert(glyph);
  }
  EXPECT_EQ(255U, glyphs.size()) << "two bytes share a glyph";
}

TEST(Cp437, HighGlyphsMapBackToTheirBytes) {
  for (int byte = 128; byte < 256; ++byte) {
    const std::string glyph(Cp437Glyph(static_cast<std::uint8_t>(byte)));
    char32_t code_point = 0;
    const auto lead = static_cast<unsigned char>(glyph[0]);
    code_point = lead >= 0xE0 ? lead & 0x0F : lead & 0x1F;
    for (std::size_t i = 1; i < glyph.size(); ++i) {
      code_point = (code_point << 6) | (static_cast<unsigned char>(glyph[i]) & 0x3F);
    }
    EXPECT_EQ(byte, Cp437FromCodePoint(code_point)) << byte;
  }
  EXPECT_FALSE(Cp437FromCodePoint(U'A')) << "ASCII arrives as itself, not through the table";
  EXPECT_FALSE(Cp437FromCodePoint(U'\u263A')) << "the glyphs of control bytes are not typed";
  EXPECT_FALSE(Cp437FromCodePoint(U'\u20AC'));
}

}  // namespace
}  // namespace zembrax
