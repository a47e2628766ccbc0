// strokefont sheet FONT -o OUT: every listed code in a grid of cells, 16 a row, with its code,
// guide lines, origin and advance, under a title with the font's names, range and heights.
#include <algorithm>
#include <cstdio>
#include <memory>

#include "strokefont/common.h"
#include "strokefont/draw_options.h"
#include "strokefont/layout.h"
#include "strokefont/picture.h"
#include "strokefont/subcommands.h"

namespace strokefont {

namespace {

constexpr int kColumns = 16;
constexpr double kGlyphHeight = 40;  // picture units from the descender line to the cap line
constexpr double kMaxGlyphWidth = 96;
constexpr double kLabelSize = 10;
constexpr double kPad = 6;
constexpr double kMargin = 16;

struct SheetOptions {
  std::string font, out;
  DrawOptions draw;
};

std::string label_of(int code) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02X", code);
  std::string s = buf;
  if ((code >= 0x21 && code <= 0x7e) || code >= 0xa1)
    s += " " + bytes_to_utf8(std::string(1, static_cast<char>(code)));
  return s;
}

template <size_t N, typename Byte>
std::string name_of(const std::array<Byte, N>& name) {
  std::string s;
  for (Byte b : name) {
    if (b == 0) break;
    s += static_cast<char>(b);
  }
  return s.empty() ? "(none)" : bytes_to_utf8(s);
}

Picture sheet(const fontfile::LoadedFont& font, const SheetOptions& o, const Style& style) {
  const Metrics m = font_metrics(font);
  // One frame for every cell, so that the glyphs stand on one base line across a row.
  Box frame;
  frame.add(0, m.dec);
  frame.add(0, m.cap);
  for (const auto& g : font.glyphs) {
    frame.add(glyph_box(g));
    frame.add(std::max<int>(g.width, 0), m.base);
  }
  double scale = kGlyphHeight / m.height();
  if ((frame.x1 - frame.x0) * scale > kMaxGlyphWidth)
    scale = kMaxGlyphWidth / (frame.x1 - frame.x0);
  const double lw = o.draw.weight * scale;
  const double thin = std::max(0.5, lw / 4);
  const double cell_w = std::max((frame.x1 - frame.x0) * scale, 40.0) + 2 * kPad;
  const double cell_h = kLabelSize + 4 + (frame.y1 - frame.y0) * scale + 2 * kPad;
  const double title_h = 46;
  const auto n = font.glyphs.size();
  const size_t rows = (n + kColumns - 1) / kColumns;

  Picture p;
  p.background = style.bg;
  p.width = kColumns * cell_w + 2 * kMargin;
  p.height = title_h + static_cast<double>(std::max<size_t>(rows, 1)) * cell_h + 2 * kMargin;

  const std::string first = n ? label_of(font.glyphs.front().code).substr(0, 2) : "--";
  const std::string last = n ? label_of(font.glyphs.back().code).substr(0, 2) : "--";
  char facts[200];
  std::snprintf(facts, sizeof facts,
                "prefix name %s, header name %s; codes 0x%s to 0x%s, %zu listed; cap %d, base %d, "
                "dec %d",
                name_of(font.fields.font_name).c_str(), name_of(font.header.fntname).c_str(),
                first.c_str(), last.c_str(), n, font.header.org_to_cap, font.header.org_to_base,
                font.header.org_to_dec);
  std::string text = bytes_to_utf8(font.text_bytes());
  text.erase(std::remove_if(text.begin(), text.end(),
                            [](char c) { return static_cast<unsigned char>(c) < 0x20; }),
             text.end());
  p.shapes.push_back(
      label_shape({kMargin, kMargin + 16}, 16, style.fg, text.empty() ? "(no text)" : text));
  p.shapes.push_back(label_shape({kMargin, kMargin + 36}, 11, style.label, facts));

  for (size_t k = 0; k < n; ++k) {
    const fontfile::Glyph& g = font.glyphs[k];
    const double cx = kMargin + static_cast<double>(k % kColumns) * cell_w;
    const double cy = kMargin + title_h + static_cast<double>(k / kColumns) * cell_h;
    p.shapes.push_back(
        rectangle_shape({cx, cy}, {cx + cell_w, cy + cell_h}, 0.5, {0.75, 0.75, 0.75, 1}));
    p.shapes.push_back(
        label_shape({cx + 4, cy + 4 + kLabelSize}, kLabelSize, style.label, label_of(g.code)));
    const Placement at{cx + kPad - frame.x0 * scale, cy + kLabelSize + 4 + kPad + frame.y1 * scale,
                       scale};
    for (const int h : {m.base, m.cap, m.dec})
      p.shapes.push_back(
          line_shape({cx + 2, at.at(0, h).y}, {cx + cell_w - 2, at.at(0, h).y}, thin, style.guide));
    // The advance: a mark from the descender line to the cap line at the width.
    p.shapes.push_back(
        line_shape(at.at(g.width, m.dec), at.at(g.width, m.cap), thin * 2, style.box));
    add_glyph(p, fontfile::glyph_lines(g.strokes), at, lw, style.fg);
    p.shapes.push_back(dot_shape(at.at(0, m.base), std::max(3.0, lw * 1.2), style.box));
  }
  return p;
}

int run_sheet(const SheetOptions& o) {
  const auto style = style_of(o.draw);
  if (!style) return kStatusFailed;
  const auto font = load_font_file(o.font);
  if (!font) return kStatusFailed;
  warn_limits(o.font, *font);
  if (!write_picture(sheet(*font, o, *style), o.out)) return kStatusFailed;
  return font->within_limits() ? kStatusOk : kStatusOutOfLimits;
}

}  // namespace

Runner add_sheet(CLI::App& app) {
  auto o = std::make_shared<SheetOptions>();
  CLI::App* sub = app.add_subcommand("sheet", "Draw a specimen sheet of every listed code");
  sub->add_option("FONT", o->font, "the font file (.skf)")->required();
  sub->add_option("-o,--output", o->out, "the picture: .png, .svg or .pdf (one page); - is PNG")
      ->required();
  add_draw_options(sub, o->draw);
  sub->footer(
      "Example:\n  strokefont sheet samples/sans.skf -o sans-sheet.pdf\n\n"
      "Each cell shows the code in hexadecimal (and as a character where printable), the base,\n"
      "cap and descender lines (blue), the origin (red dot) and the advance (red mark).");
  return [o] { return run_sheet(*o); };
}

}  // namespace strokefont
