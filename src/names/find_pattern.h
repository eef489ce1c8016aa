// How a DOS find matches names: both the pattern and an entry's name are
// laid out as an 8-byte name field and a 3-byte extension field, upper case,
// padded with blanks, and compared field byte by field byte.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "names/dos_names.h"

namespace zembrax {

using NameFields = std::array<char, kNameLength + kExtensionLength>;

// The fields of a pattern: the text before its first "." cut to 8 bytes, the
// text after it cut to 3, and a "*" filling the rest of its field with "?".
NameFields PatternFields(std::string_view pattern);

// The fields of an entry's 8.3 name.
NameFields EntryFields(std::string_view entry_name);

// Whether each field byte of the entry equals the pattern's or the pattern
// has "?" there; a "?" thus also matches the blank after a shorter name.
bool FieldsMatch(const NameFields& pattern, const NameFields& entry);

}  // namespace zembrax
