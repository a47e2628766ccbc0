/*
 * Reduces glyph strokes to bounding boxes, which font_metrics falls back on for its guide lines
 * and x_height reads for the top of 'x'.
 */
#include "formats/metrics.h"

#include <algorithm>

#include "fontfile/lines.h"

namespace formats {

void Box::add(int x, int y) {
  if (empty) {
    x0 = x1 = x;
    y0 = y1 = y;
    empty = false;
    return;
  }
  x0 = std::min(x0, x);
  x1 = std::max(x1, x);
  y0 = std::min(y0, y);
  y1 = std::max(y1, y);
}

void Box::add(const Box& b) {
  // An empty box still holds zeros, which would stretch the union to the origin.
  if (b.empty) return;
  add(b.x0, b.y0);
  add(b.x1, b.y1);
}

Box glyph_box(const fontfile::Glyph& g) {
  Box b;
  for (const auto& line : fontfile::glyph_lines(g.strokes))
    for (const auto& p : line) b.add(p.x, p.y);
  return b;
}

Metrics font_metrics(const fontfile::LoadedFont& font) {
  Metrics m{font.header.org_to_cap, font.header.org_to_base, font.header.org_to_dec};
  if (m.cap > m.dec) return m;
  Box all;
  for (const auto& g : font.glyphs) all.add(glyph_box(g));
  m.base = 0;
  // With cap at least 1 and dec at most 0, the height stays positive for geometry_of to divide by.
  m.cap = all.empty ? 1 : std::max(all.y1, 1);
  m.dec = all.empty ? 0 : std::min(all.y0, 0);
  if (m.cap <= m.dec) m.cap = m.dec + 1;
  return m;
}

int missing_advance(const Metrics& m) {
  // A height of 1 halves to 0, so the floor keeps the box visible.
  return std::max(1, m.height() / 2);
}

std::vector<int> listed_codes(const fontfile::LoadedFont& font) {
  std::vector<int> codes;
  for (const auto& g : font.glyphs) codes.push_back(g.code);
  return codes;
}

int x_height(const fontfile::LoadedFont& font, const Metrics& m) {
  if (const fontfile::Glyph* x = font.glyph('x')) {
    const Box b = glyph_box(*x);
    if (!b.empty && b.y1 > m.base) return b.y1;
  }
  // Multiplies before dividing: base 0 and cap 14 give 28 / 3 = 9.
  return m.base + (m.cap - m.base) * 2 / 3;
}

}  // namespace formats
