#include "text/host_encoding.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace zembrax
