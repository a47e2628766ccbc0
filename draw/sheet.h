// The specimen sheet: every listed code in a grid of cells, 16 a row, with its code, guide lines,
// origin and advance, under a title with the font's names, range and heights.
#pragma once

#include "draw/picture.h"
#include "fontfile/load.h"
#include "formats/encoding.h"

namespace draw {

// Each cell's label shows the code's character in the encoding, where it has one that shows.
Picture sheet_picture(const fontfile::LoadedFont& font, double weight, const Style& style,
                      formats::Encoding encoding = formats::Encoding::Latin1);

}  // namespace draw
