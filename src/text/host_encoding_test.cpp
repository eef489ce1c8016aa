/*
 * Pins down which locale variable wins and what each encoding does to a name in both directions.
 * The encoding is passed in as a value, so the tests do not depend on the environment they run in.
 */
#include "text/host_encoding.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zembrax {
namespace {

TEST(EncodingOfLocale, FirstSettingThatIsSetDecides) {
  constexpr auto kUtf8 = HostEncoding::kUtf8;
  constexpr auto kBytes = HostEncoding::kBytes;
  struct Case {
    const char *lc_all, *lc_ctype, *lang;
    HostEncoding encoding;
  };
  // An empty LC_ALL lets LC_CTYPE decide, while "C" in LC_ALL ends the search although both later
  // settings name UTF-8.
  const std::vector<Case> cases = {
      {nullptr, nullptr, "C.UTF-8", kUtf8},  {nullptr, nullptr, "en_US.utf8", kUtf8},
      {"", "de_DE.UTF-8", "C", kUtf8},       {"C", "de_DE.UTF-8", "C.UTF-8", kBytes},
      {nullptr, "POSIX", "C.UTF-8", kBytes}, {nullptr, nullptr, "de_DE.ISO-8859-1", kBytes},
      {nullptr, nullptr, nullptr, kBytes},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.encoding, EncodingOfLocale(c.lc_all, c.lc_ctype, c.lang))
        << (c.lc_all ? c.lc_all : "-") << " " << (c.lc_ctype ? c.lc_ctype : "-") << " "
        << (c.lang ? c.lang : "-");
  }
}

TEST(HostSpelling, OtherLocalesPassBytesAsTheyAre) {
  // C3 87 would be one character in UTF-8; here it must stay two bytes. The SUB byte passes as
  // well.
  for (const std::string text : {"PROG.COM", "\x80.COM", "\xC3\x87.COM", "\xFF\x1A"}) {
    EXPECT_EQ(text, HostSpelling(text, HostEncoding::kBytes));
    EXPECT_EQ(text, DosSpelling(text, HostEncoding::kBytes));
    EXPECT_EQ(text, DosSpellingSubstituting(text, HostEncoding::kBytes));
  }
}

TEST(HostSpelling, Utf8LocaleConvertsEachCharacter) {
  EXPECT_EQ("\u00C7.COM", HostSpelling("\x80.COM", HostEncoding::kUtf8));
  EXPECT_EQ("\x80.COM", DosSpelling("\u00C7.COM", HostEncoding::kUtf8));
  // The same character is refused by the strict form and becomes a single SUB in the other.
  EXPECT_EQ(std::nullopt, DosSpelling("\u65E5.COM", HostEncoding::kUtf8));
  EXPECT_EQ("\x1A.COM", DosSpellingSubstituting("\u65E5.COM", HostEncoding::kUtf8));
}

}  // namespace
}  // namespace zembrax
