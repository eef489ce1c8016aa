#include "text/host_encoding.h"

#include <cctype>
#include <initializer_list>

namespace zembrax {

HostEncoding EncodingOfLocale(const char* lc_all, const char* lc_ctype, const char* lang) {
  for (const char* setting : {lc_all, lc_ctype, lang}) {
    if (setting == nullptr || *setting == '\0') {
      continue;
    }
    std::string lower;
    for (const char* c = setting; *c != '\0'; ++c) {
      if (*c != '-') {
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
      }
    }
    return lower.find("utf8") != std::string::npos ? HostEncoding::kUtf8 : HostEncoding::kBytes;
  }
  return HostEncoding::kBytes;
}

}  // namespace zembrax
