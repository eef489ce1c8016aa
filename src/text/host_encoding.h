// How the host spells text: names and the command line are code page 437
// inside the tool; the host spells them as its locale's character set does.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zembrax {

enum class HostEncoding {
  kBytes,  // a single-byte locale: bytes pass as they are
  kUtf8,   // a UTF-8 locale: each character is converted to or from its CP437 byte
};

// The encoding that the locale settings name (LC_ALL, LC_CTYPE and LANG as
// the environment holds them): the first one set decides.
HostEncoding EncodingOfLocale(const char* lc_all, const char* lc_ctype, const char* lang);

}  // namespace zembrax
