// The terminal preview: glyphs drawn with braille characters, each character cell 2 dots wide
// and 4 high, no line wider than a number of columns.
#pragma once

#include <string>

#include "draw/layout.h"

namespace draw {

// The rows of the preview, each ended by a line end, a blank line between lines of the text and
// none after the last; with no text, one line of every listed code. `rows` (when above 0) sets
// each line's height in text rows; what does not fit the width is wrapped. Otherwise the height
// is up to 24 dots from the descender line to the cap line, shrunk to fit the width down to 12.
std::string braille_preview(const fontfile::LoadedFont& font, const TextLayout* text, int columns,
                            int rows = 0);

}  // namespace draw
