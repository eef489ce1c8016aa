/*
 * Lays a pattern and an entry name out through one routine, so that matching is a plain comparison
 * by position. Only a pattern has its "*" expanded; in an entry name it stays an ordinary
 * character.
 */
#include "names/find_pattern.h"

#include <algorithm>

#include "text/dos_text.h"

namespace zembrax {
namespace {

// Lays text out in the two fields; with wildcards, "*" fills the rest of
// its field with "?" and the field takes nothing more.
NameFields LayOut(std::string_view text, bool wildcards) {
  NameFields fields;
  fields.fill(' ');
  const std::string upper = UpperCase(text);
  std::size_t position = 0;
  std::size_t field_end = kNameLength;
  bool in_extension = false;
  for (const char c : upper) {
    // Only the first dot switches fields; a later one is stored, so "A.B.C" has the extension
    // "B.C".
    if (c == '.' && !in_extension) {
      in_extension = true;
      position = kNameLength;
      field_end = fields.size();
      continue;
    }
    // Surplus characters are dropped, but the dot is tested earlier, so "VERYLONGNAME.TEXT" still
    // reaches its extension: "VERYLONGTEX".
    if (position == field_end) {
      continue;
    }
    if (wildcards && c == '*') {
      std::fill(fields.begin() + static_cast<std::ptrdiff_t>(position),
                fields.begin() + static_cast<std::ptrdiff_t>(field_end), '?');
      position = field_end;
      continue;
    }
    fields[position++] = c;
  }
  return fields;
}

}  // namespace

NameFields PatternFields(std::string_view pattern) { return LayOut(pattern, true); }

NameFields EntryFields(std::string_view entry_name) { return LayOut(entry_name, false); }

bool FieldsMatch(const NameFields& pattern, const NameFields& entry) {
  return std::equal(pattern.begin(), pattern.end(), entry.begin(),
                    [](char wanted, char found) { return wanted == '?' || wanted == found; });
}

}  // namespace zembrax
