#include "draw/render.h"

#include <algorithm>

#include "draw/lengths.h"
#include "fontfile/lines.h"

namespace draw {

namespace {

// A layout's extent, in grid units that need not be whole.
struct Extent {
  bool empty = true;
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  void add(double x, double y) {
    x0 = empty ? x : std::min(x0, x);
    x1 = empty ? x : std::max(x1, x);
    y0 = empty ? y : std::min(y0, y);
    y1 = empty ? y : std::max(y1, y);
    empty = false;
  }
};

// The extent of the text in grid units: every advance box from the descender line to the cap
// line, the width the lines are placed within, and every stroke, wherever it reaches.
Extent text_box(const TextLayout& t, const Metrics& m) {
  Extent b;
  for (const TextLine& line : t.lines) {
    b.add(0, line.y + m.dec);
    b.add(0, line.y + m.cap);
    b.add(t.width, line.y + m.cap);
    for (const PlacedGlyph& p : line.glyphs) {
      b.add(p.x + p.advance, line.y + m.cap);
      if (!p.glyph) continue;
      Box g = glyph_box(*p.glyph);
      if (g.empty) continue;
      const GlyphPoint lo = placed_point(p, {g.x0, g.y0}), hi = placed_point(p, {g.x1, g.y1});
      b.add(lo.x, line.y + lo.y);
      b.add(hi.x, line.y + hi.y);
    }
  }
  return b;
}

}  // namespace

std::optional<formats::Error> render_settings_problem(const RenderSettings& o) {
  if (auto e = outside_problem("size", o.size, kMinRenderSize, kMaxRenderSize)) return e;
  return outside_problem("weight", o.weight, kMinWeight, kMaxWeight);
}

Picture render_picture(const fontfile::LoadedFont& font, const TextLayout& t,
                       const RenderSettings& o, const Style& style) {
  const Metrics m = font_metrics(font);
  const double scale = o.size / m.height();
  const double lw = o.weight * scale;
  const double thin = std::max(0.5, lw / 4);
  const double margin = o.size / 4 + lw;
  const Extent b = text_box(t, m);
  Picture p;
  p.width = (b.x1 - b.x0) * scale + 2 * margin;
  p.height = (b.y1 - b.y0) * scale + 2 * margin;
  p.background = style.bg;
  const Placement grid{margin - b.x0 * scale, margin + b.y1 * scale, scale};

  for (const TextLine& tl : t.lines) {
    const Placement on_line{grid.x, grid.y - tl.y * scale, scale};
    if (o.guides)
      for (const int h : {m.base, m.cap, m.dec})
        p.shapes.push_back(line_shape(on_line.at(b.x0, h), on_line.at(b.x1, h), thin, style.guide));
    for (const PlacedGlyph& g : tl.glyphs) {
      const Placement at{on_line.x + g.x * scale, on_line.y, scale};
      if (o.guides)
        p.shapes.push_back(
            rectangle_shape(at.at(0, m.dec), at.at(g.advance, m.cap), thin, style.box));
      if (g.glyph) {
        // A fallback font's glyph at its own scale, on the first font's base line.
        const Placement glyph{at.x, at.y - g.rise * scale, scale * g.scale};
        add_glyph(p, fontfile::glyph_lines(g.glyph->strokes), glyph, lw, style.fg);
      } else {
        // An empty box inside the advance, from the base line to the cap line.
        const double inset = std::min(g.advance * scale / 6, lw);
        XY lo = at.at(0, m.base), hi = at.at(g.advance, m.cap);
        lo.x += inset;
        hi.x -= inset;
        p.shapes.push_back(rectangle_shape(lo, hi, std::max(thin, lw / 2), style.fg));
      }
    }
  }
  return p;
}

}  // namespace draw
