// The line that tells a calling script why a run failed, on standard error,
// where a script sees it beside a screen it does not read.
#pragma once

#include <string_view>

namespace zembrax {

// Writes "zembrax: " and why as one line to standard error when standard
// output is no terminal (nobody watches the screen) and standard error is
// another file (a log taking both holds the screen's message already).
// Allocates nothing.
void TellScriptWhy(std::string_view why) noexcept;

}  // namespace zembrax
