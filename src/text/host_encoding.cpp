/*
 * Picks the host's character set from the locale settings, then sends each conversion either
 * through the CP437 functions or straight through as bytes.
 */
#include "text/host_encoding.h"

#include <cctype>
#include <initializer_list>

#include "text/cp437.h"

namespace zembrax {

HostEncoding EncodingOfLocale(const char* lc_all, const char* lc_ctype, const char* lang) {
  for (const char* setting : {lc_all, lc_ctype, lang}) {
    // An empty variable counts as unset, so the next one is asked.
    if (setting == nullptr || *setting == '\0') {
      continue;
    }
    std::string lower;
    for (const char* c = setting; *c != '\0'; ++c) {
      // Without hyphens and case, "UTF-8" and "utf8" read alike.
      if (*c != '-') {
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
      }
    }
    // Returns for the first setting found: LC_ALL=C gives kBytes even when LANG names UTF-8.
    return lower.find("utf8") != std::string::npos ? HostEncoding::kUtf8 : HostEncoding::kBytes;
  }
  return HostEncoding::kBytes;
}

std::string HostSpelling(std::string_view cp437, HostEncoding encoding) {
  return encoding == HostEncoding::kUtf8 ? Utf8FromCp437(cp437) : std::string(cp437);
}

std::optional<std::string> DosSpelling(std::string_view host_text, HostEncoding encoding) {
  return encoding == HostEncoding::kUtf8 ? Cp437FromUtf8(host_text) : std::string(host_text);
}

std::string DosSpellingSubstituting(std::string_view host_text, HostEncoding encoding) {
  return encoding == HostEncoding::kUtf8 ? Cp437FromUtf8Substituting(host_text)
                                         : std::string(host_text);
}

}  // namespace zembrax
