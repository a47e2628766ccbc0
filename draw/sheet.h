// The specimen sheet: every listed code in a grid of cells, 16 a row, with its code, guide lines,
// origin and advance, under a title with the font's names, range and heights.
#pragma once

#include "draw/picture.h"
#include "fontfile/load.h"

namespace draw {

Picture sheet_picture(const fontfile::LoadedFont& font, double weight, const Style& style);

}  // namespace draw
