// What an import is asked to take, as people write it: codes one by one and in ranges, the
// first and last code, and the cap height an SVG font is scaled to. An error's parameter names
// the setting ("codes", "first", "last", "cap") for the front end to spell as its own.
#pragma once

#include <bitset>
#include <optional>
#include <string_view>

#include "formats/encoding.h"
#include "formats/result.h"

namespace formats {

using CodeSet = std::bitset<256>;

// One code: a character (its code in the encoding), 0xNN, or a decimal number from 0 to 255
// (of two digits or more, since one digit is a character). The error has no place.
Result<int> code_named(std::string_view text, Encoding encoding);

// Codes and ranges separated by commas: "0x20-0x7e,0xe9", "A-Z,a-z". A comma alone is the
// comma and a dash alone the dash; a dash after an item's first character makes a range, so
// "--/" is the range from the dash to the slash.
Result<CodeSet> code_list(std::string_view list, Encoding encoding);

// The codes from `first` to `last`, 0 to 255; an error of "first" when first lies above
// last (`first_text` and `last_text` are how the caller wrote them).
Result<CodeSet> codes_between(int first, int last, std::string_view first_text,
                              std::string_view last_text);

// The codes from `first` to `last`, each a code as code_named reads it; an empty one is 0 or
// 255.
Result<CodeSet> code_range(std::string_view first, std::string_view last, Encoding encoding);

// The codes asked for: a list, or a first and last code, or (none given) every code. A list
// and a first or last code together are refused.
Result<CodeSet> chosen_codes(const std::optional<std::string_view>& list, std::string_view first,
                             std::string_view last, Encoding encoding);

// An SVG import's cap height: "auto" (0: the largest at which every glyph fits) or a whole
// number from kMinSvgCap to kMaxSvgCap.
Result<int> svg_cap_named(std::string_view text);

}  // namespace formats
