// A font's guide lines and extents in grid units: what pictures, layouts and other forms are
// measured by.
#pragma once

#include <vector>

#include "fontfile/load.h"

namespace formats {

// The lines a picture is measured by, from the header, or from the glyphs when the header's
// cap height does not lie above its descender line.
struct Metrics {
  int cap = 0;
  int base = 0;
  int dec = 0;
  int height() const { return cap - dec; }  // from the descender line to the cap line, > 0
  int line_distance() const { return height() + (height() + 1) / 2; }
};
Metrics font_metrics(const fontfile::LoadedFont& font);

// The width of the box drawn for a code the font lacks.
int missing_advance(const Metrics& m);
// The glyph's codes as a text: every code the dump lists.
std::vector<int> listed_codes(const fontfile::LoadedFont& font);

// The extent of a set of points, in grid units.
struct Box {
  bool empty = true;
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  void add(int x, int y);
  void add(const Box& b);
};
Box glyph_box(const fontfile::Glyph& g);

// The height of the lower-case letters above the base line: the top of 'x' when it has ink
// above the line, else two thirds of the way up to the cap line.
int x_height(const fontfile::LoadedFont& font, const Metrics& m);

}  // namespace formats
