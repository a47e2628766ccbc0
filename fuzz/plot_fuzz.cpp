// Font bytes in: a text set from the font for a machine, wrapped and aligned, ordered and
// written in every form, without a fault; no wrapped line is wider than the width unless it is
// one character; the order draws every run once, no longer than nearest neighbour, with the
// same pen-down length.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "draw/plot.h"
#include "draw/plot_order.h"
#include "draw/plot_output.h"
#include "fontfile/load.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fontfile::LoadedFont font = fontfile::load_font(fontfile::ByteView(data, size));
  draw::PlotSettings s;
  s.height = 10;
  s.width = static_cast<double>(size % 50) + 5;
  s.align = static_cast<draw::Align>(size % 3);
  s.letter_spacing = static_cast<double>(size % 7) - 3;
  const draw::PlotText p =
      draw::plot_text(font, "The quick brown fox\nJUMPS over  the lazy dog. A\\n 0123456789", s);
  for (const draw::TextLine& line : p.layout.lines) {
    size_t inked = 0;
    for (const draw::PlacedGlyph& g : line.glyphs) inked += g.code != ' ';
    if (inked > 1 && line.width * p.scale > s.width * (1 + 1e-9)) std::abort();
  }
  if (p.runs.empty()) return 0;
  const draw::Vec2 start{-1, -2};
  const draw::Order nn = draw::nearest_neighbour_order(p.runs, start);
  const draw::Order order = draw::optimized_order(p.runs, start).order;
  std::vector<uint32_t> seen;
  for (const draw::Step& st : order) seen.push_back(st.run);
  std::sort(seen.begin(), seen.end());
  for (size_t k = 0; k < seen.size(); ++k)
    if (seen[k] != k) std::abort();
  if (seen.size() != p.runs.size()) std::abort();
  const double travel = draw::pen_up_travel(p.runs, order, start);
  if (travel > draw::pen_up_travel(p.runs, nn, start) * (1 + 1e-9) + 1e-6) std::abort();
  const draw::Runs drawn = draw::ordered_runs(p.runs, order, draw::kJoinTolerance);
  const double down = draw::pen_down_length(p.runs);
  if (std::abs(draw::pen_down_length(drawn) - down) > 1e-6 * (1 + down)) std::abort();
  draw::SvgPlot svg;
  svg.width = p.ink_width + 20;
  svg.height = p.ink_height + 20;
  svg.origin = {10, 10 + p.ink_height};
  svg.title = "<fuzz & \"title\">";
  if (draw::plot_svg(drawn, svg).empty() || draw::plot_gcode(drawn, {}).empty() ||
      draw::plot_hpgl(drawn, {}).empty())
    std::abort();
  return 0;
}
