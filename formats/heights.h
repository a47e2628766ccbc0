// The guide lines of an imported font, measured from its glyphs rather than taken from what
// the source declares: the cap line is the median top of the capitals, the base line the
// median bottom of the capitals, the descender line the lowest point of the small letters.
#pragma once

#include <optional>
#include <vector>

#include "fontfile/writer.h"

namespace formats {

// How far up and down one glyph reaches, in any unit.
struct GlyphReach {
  int code = 0;
  double lowest = 0, highest = 0;
};

struct Heights {
  std::optional<double> cap;  // std::nullopt without capitals (A-Z)
  double base = 0;            // 0 without capitals
  double dec = 0;             // the small letters' (a-z) lowest point; without them, all glyphs'
  double all_top = 0;         // the median top of every glyph, for a font without capitals
};

// How far each glyph that draws anything reaches, on the grid.
std::vector<GlyphReach> glyph_reaches(const std::vector<fontfile::GlyphDef>& glyphs);

// Glyphs that draw nothing are left out of `reach` by the caller. An even number of values
// takes the upper of the two middle ones.
Heights measure_heights(const std::vector<GlyphReach>& reach);

}  // namespace formats
