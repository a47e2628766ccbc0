/*
 * Lays text out in grid units and turns its glyphs' strokes into pen-down runs in millimetres. The
 * settings are divided by the scale on their way into the layout, and the points are multiplied by
 * it on their way out. The ink's bounds, gathered over those points, then move the whole to its
 * corner.
 */
#include "draw/plot.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "fontfile/lines.h"

namespace draw {

double plot_scale(const Metrics& m, double height) {
  // With the cap line at 20 and the base line at 5, a height of 30 mm gives 30 / 15 = 2 mm a grid
  // unit.
  const int grid = m.cap > m.base ? m.cap - m.base : m.height();
  return height / grid;
}

PlotText plot_text(const fontfile::LoadedFont& font, std::string_view text,
                   const PlotSettings& settings, formats::Encoding encoding,
                   const std::vector<LayoutFont>& fallbacks) {
  const Metrics m = font_metrics(font);
  PlotText p;
  p.scale = plot_scale(m, settings.height);
  LayoutOptions options;
  options.width = settings.width / p.scale;
  options.align = settings.align;
  options.letter_spacing = settings.letter_spacing / p.scale;
  options.line_distance = settings.line_spacing * m.height();
  // The text's own font stands first, ahead of the fallbacks.
  std::vector<LayoutFont> fonts{{&font, encoding}};
  fonts.insert(fonts.end(), fallbacks.begin(), fallbacks.end());
  p.layout = layout_text(fonts, text, options);

  Vec2 lo{std::numeric_limits<double>::max(), std::numeric_limits<double>::max()};
  Vec2 hi{std::numeric_limits<double>::lowest(), std::numeric_limits<double>::lowest()};
  std::vector<Vec2> points;
  for (const TextLine& line : p.layout.lines) {
    const size_t runs_before = p.runs.size();
    for (const PlacedGlyph& g : line.glyphs) {
      if (!g.glyph) continue;
      for (const fontfile::Polyline& run : fontfile::glyph_lines(g.glyph->strokes)) {
        points.clear();
        for (const fontfile::Point& q : run) {
          const GlyphPoint at = placed_point(g, q);
          const Vec2 v{at.x * p.scale, (line.y + at.y) * p.scale};
          lo = {std::min(lo.x, v.x), std::min(lo.y, v.y)};
          hi = {std::max(hi.x, v.x), std::max(hi.y, v.y)};
          points.push_back(v);
        }
        p.runs.add_joined(points, kJoinTolerance);
      }
    }
    if (p.runs.size() > runs_before) ++p.lines_drawn;
  }
  // Without a point, lo and hi still hold their starting extremes and must not be used.
  if (p.runs.empty()) return p;
  const bool boxed = settings.width > 0;
  // A box keeps its left edge at 0, so that the indent of an aligned line survives.
  p.shift = {boxed ? 0 : -lo.x, -lo.y};
  p.ink_width = hi.x - lo.x;
  p.ink_height = hi.y - lo.y;
  p.frame_width = boxed ? settings.width : p.ink_width;
  p.runs.translate(p.shift);
  return p;
}

}  // namespace draw
