// strokefont render FONT TEXT -o OUT: a line (or lines) of text set by the font's widths.
#include <algorithm>
#include <cstdio>
#include <iostream>
#include <memory>

#include "strokefont/common.h"
#include "strokefont/draw_options.h"
#include "strokefont/layout.h"
#include "strokefont/picture.h"
#include "strokefont/subcommands.h"

namespace strokefont {

namespace {

struct RenderOptions {
  std::string font, text, out;
  double size = 64;
  bool guides = false;
  DrawOptions draw;
};

// The extent of the text in grid units: every advance box from the descender line to the cap
// line, and every stroke, wherever it reaches.
Box text_box(const TextLayout& t, const Metrics& m) {
  Box b;
  for (const TextLine& line : t.lines) {
    b.add(0, line.y + m.dec);
    b.add(0, line.y + m.cap);
    for (const PlacedGlyph& p : line.glyphs) {
      b.add(p.x + p.advance, line.y + m.cap);
      if (!p.glyph) continue;
      Box g = glyph_box(*p.glyph);
      if (g.empty) continue;
      b.add(p.x + g.x0, line.y + g.y0);
      b.add(p.x + g.x1, line.y + g.y1);
    }
  }
  return b;
}

Picture render_text(const fontfile::LoadedFont& font, const TextLayout& t, const RenderOptions& o,
                    const Style& style) {
  const Metrics m = font_metrics(font);
  const double scale = o.size / m.height();
  const double lw = o.draw.weight * scale;
  const double thin = std::max(0.5, lw / 4);
  const double margin = o.size / 4 + lw;
  const Box b = text_box(t, m);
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
        add_glyph(p, fontfile::glyph_lines(g.glyph->strokes), at, lw, style.fg);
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

int run_render(const RenderOptions& o) {
  const auto style = style_of(o.draw);
  if (!style) return kStatusFailed;
  const auto font = load_font_file(o.font);
  if (!font) return kStatusFailed;
  warn_limits(o.font, *font);
  const TextLayout t = layout_text(*font, o.text);
  for (const int cp : t.missing)
    error(o.font, "has no glyph for " + character_name(cp) + "; drawn as an empty box");
  if (!write_picture(render_text(*font, t, o, *style), o.out)) return kStatusFailed;
  return font->within_limits() ? kStatusOk : kStatusOutOfLimits;
}

}  // namespace

Runner add_render(CLI::App& app) {
  auto o = std::make_shared<RenderOptions>();
  CLI::App* sub = app.add_subcommand("render", "Draw a text in a font as PNG, SVG or PDF");
  sub->add_option("FONT", o->font, "the font file (.skf)")->required();
  sub->add_option("TEXT", o->text, "the text; a line end or \\n starts a new line")->required();
  sub->add_option("-o,--output", o->out,
                  "the picture: .png, .svg or .pdf; - is PNG on standard output")
      ->required();
  sub->add_option("--size", o->size,
                  "pixels (points for SVG and PDF) from the descender line to the cap line "
                  "(default 64)")
      ->check(CLI::Range(1.0, 4096.0));
  sub->add_flag("--guides", o->guides,
                "draw the base, cap and descender lines and the advance boxes");
  add_draw_options(sub, o->draw);
  sub->footer(
      "Example:\n  strokefont render samples/sans.skf 'HELLO, WORLD' -o hello.png --size 48 "
      "--guides\n\nA character the font lacks is drawn as an empty box and named on standard "
      "error.");
  return [o] { return run_render(*o); };
}

}  // namespace strokefont
