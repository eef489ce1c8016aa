// How the host spells text: names and the command line are code page 437
// inside the tool; the host spells them as its locale's character set does.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zembrax {

enum class HostEncoding {
  kBytes,  // any other locale: bytes pass as they are
  kUtf8,   // a UTF-8 locale: each character is converted to or from its CP437 byte
};

// The encoding that the locale settings name (LC_ALL, LC_CTYPE and LANG as
// the environment holds them): the first one set decides.
HostEncoding EncodingOfLocale(const char* lc_all, const char* lc_ctype, const char* lang);

// The host's spelling of CP437 text.
std::string HostSpelling(std::string_view cp437, HostEncoding encoding);

// The CP437 text of the host's spelling; none when a character of it has no
// CP437 form.
std::optional<std::string> DosSpelling(std::string_view host_text, HostEncoding encoding);

// As DosSpelling, each character without a CP437 form kept as kNoCp437Form,
// so that the name rules refuse a name that holds one.
std::string DosSpellingSubstituting(std::string_view host_text, HostEncoding encoding);

}  // namespace zembrax
