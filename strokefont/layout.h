// Setting text in a font: where each glyph stands, in grid units. Every picture and the terminal
// preview place their glyphs through this, and draw them through fontfile's glyph_lines.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "fontfile/lines.h"
#include "fontfile/load.h"

namespace strokefont {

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

struct PlacedGlyph {
  int code = 0;     // the character's code point; the font holds codes 0 to 0xff only
  int x = 0;        // the glyph's origin on its line: the sum of the widths before it
  int advance = 0;  // its width, or the missing box's
  const fontfile::Glyph* glyph = nullptr;  // null when the font lacks the code
};

struct TextLine {
  int y = 0;  // the base line's height: 0 for the first line, lower for each next one
  std::vector<PlacedGlyph> glyphs;
};

struct TextLayout {
  std::vector<TextLine> lines;
  std::vector<int> missing;  // code points the font lacks, each once, in order of appearance
};

// TEXT as UTF-8: each character of U+0000 to U+00FF is the code of the same number, another one
// is missing. A line end, or the two characters "\n", starts a new line.
TextLayout layout_text(const fontfile::LoadedFont& font, std::string_view text);
// How messages name a character of TEXT: "'z' (0x7a)", "0x0a" or "U+0100".
std::string character_name(int code_point);
// The glyph's codes as a text: every code the dump lists.
std::vector<int> listed_codes(const fontfile::LoadedFont& font);
// The width of the box drawn for a code the font lacks.
int missing_advance(const Metrics& m);

// The extent of a set of points, in grid units.
struct Box {
  bool empty = true;
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  void add(int x, int y);
  void add(const Box& b);
};
Box glyph_box(const fontfile::Glyph& g);

}  // namespace strokefont
