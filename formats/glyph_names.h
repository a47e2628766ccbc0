// Readable names of the codes 0x20 to 0xff, as type designers write them ("A", "comma",
// "eacute"); uniXXXX for the rest.
#pragma once

#include <string>

namespace formats {

std::string glyph_name(int code);

}  // namespace formats
