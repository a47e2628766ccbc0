// Hershey glyph data (.jhf) as a font.
//
// A record is a 5-column glyph number, a 3-column vertex count (the margin pair included), the
// left and right margins, then the vertices, every coordinate a letter whose distance from 'R'
// is its value; " R" lifts the pen. Long records go on over several lines. Glyph k of the file
// becomes code 0x20 + k.
#pragma once

#include <string>
#include <string_view>

#include "fontfile/writer.h"
#include "formats/result.h"

namespace formats {

// A font of the file's glyphs, code 0x20 on; X is counted from the left margin, Y = 9 - y.
// cap is the median top of the capitals, base the median bottom of the capitals, dec the
// lowest point of the small letters (all glyphs count when there are no such letters).
// `source_name` is the file's name, for the prefix text and the font's names.
Result<fontfile::FontDef> import_hershey(std::string_view text, const std::string& source_name);

}  // namespace formats
