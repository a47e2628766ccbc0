#include "draw/sheet.h"

#include <algorithm>
#include <cstdio>

#include "draw/layout.h"
#include "fontfile/lines.h"
#include "formats/encoding.h"
#include "formats/text.h"

namespace draw {

namespace {

constexpr int kColumns = 16;
constexpr double kGlyphHeight = 40;  // picture units from the descender line to the cap line
constexpr double kMaxGlyphWidth = 96;
constexpr double kLabelSize = 10;
constexpr double kPad = 6;
constexpr double kMargin = 16;

// The code in hexadecimal, and its character where it has one that shows.
std::string label_of(int code, formats::Encoding encoding) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02X", code);
  std::string s = buf;
  if (const auto cp = formats::code_to_char(code, encoding); cp && formats::is_printable(*cp)) {
    s += ' ';
    s += formats::utf8_of(*cp);
  }
  return s;
}

template <size_t N, typename Byte>
std::string name_of(const std::array<Byte, N>& name) {
  std::string s;
  for (Byte b : name) {
    if (b == 0) break;
    s += static_cast<char>(b);
  }
  return s.empty() ? "(none)" : formats::bytes_to_utf8(s);
}

}  // namespace

Picture sheet_picture(const fontfile::LoadedFont& font, double weight, const Style& style,
                      formats::Encoding encoding) {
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
  const double lw = weight * scale;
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

  const std::string first = n ? label_of(font.glyphs.front().code, encoding).substr(0, 2) : "--";
  const std::string last = n ? label_of(font.glyphs.back().code, encoding).substr(0, 2) : "--";
  char facts[200];
  std::snprintf(facts, sizeof facts,
                "prefix name %s, header name %s; codes 0x%s to 0x%s, %zu listed; cap %d, base %d, "
                "dec %d",
                name_of(font.fields.font_name).c_str(), name_of(font.header.fntname).c_str(),
                first.c_str(), last.c_str(), n, font.header.org_to_cap, font.header.org_to_base,
                font.header.org_to_dec);
  std::string text = formats::bytes_to_utf8(font.text_bytes());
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
    p.shapes.push_back(label_shape({cx + 4, cy + 4 + kLabelSize}, kLabelSize, style.label,
                                   label_of(g.code, encoding)));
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

}  // namespace draw
