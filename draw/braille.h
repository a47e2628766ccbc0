// The terminal preview: glyphs drawn with braille characters, each character cell 2 dots wide
// and 4 high, no line wider than a number of columns.
#pragma once

#include <string>

#include "draw/layout.h"

namespace draw {

// The rows of the preview, each ended by a line end, a blank line after each line of the
// text; with no text, one line of every listed code.
std::string braille_preview(const fontfile::LoadedFont& font, const TextLayout* text, int columns);

}  // namespace draw
