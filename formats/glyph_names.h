// Readable names of characters, as type designers write them ("A", "comma", "eacute") for
// U+0020 to U+00FF; uniXXXX for the rest. A font's code becomes a character through its
// encoding (formats/encoding.h) first.
#pragma once

#include <string>

namespace formats {

std::string glyph_name(char32_t cp);

}  // namespace formats
