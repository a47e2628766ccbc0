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
constexpr double kTitleSize = 16;
constexpr double kTitleLine = 19;  // from one of the title's base lines to the next
constexpr size_t kTitleLines = 3;  // the prefix text's lines shown; a fourth ends the third in "…"
constexpr double kFactsSize = 11;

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

// The prefix text's lines as the title shows them: each of its lines (LF, CR LF or CR) that
// holds anything, without control characters, at most kTitleLines, each cut to `width` with
// "…" when longer; the last shown ends in "…" when more follow.
std::vector<std::string> title_lines(const std::string& text, double width) {
  std::vector<std::string> lines(1);
  for (const char c : text) {
    if (c == '\n' || c == '\r') {
      if (!lines.back().empty()) lines.emplace_back();
    } else if (static_cast<unsigned char>(c) >= 0x20) {
      lines.back() += c;
    }
  }
  if (lines.back().empty()) lines.pop_back();
  if (lines.empty()) return {"(no text)"};
  const bool more = lines.size() > kTitleLines;
  lines.resize(std::min(lines.size(), kTitleLines));
  for (std::string& line : lines) line = label_within(line, kTitleSize, width);
  if (more) lines.back() = label_within(lines.back() + "\u2026", kTitleSize, width);
  return lines;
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
  const auto n = font.glyphs.size();
  const size_t rows = (n + kColumns - 1) / kColumns;

  Picture p;
  p.background = style.bg;
  p.width = kColumns * cell_w + 2 * kMargin;
  const std::vector<std::string> title =
      title_lines(formats::bytes_to_utf8(font.text_bytes()), p.width - 2 * kMargin);
  const double title_h = 46 + static_cast<double>(title.size() - 1) * kTitleLine;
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
  for (size_t k = 0; k < title.size(); ++k)
    p.shapes.push_back(label_shape({kMargin, kMargin + 16 + static_cast<double>(k) * kTitleLine},
                                   kTitleSize, style.fg, title[k]));
  p.shapes.push_back(label_shape({kMargin, kMargin + title_h - 10}, kFactsSize, style.label,
                                 label_within(facts, kFactsSize, p.width - 2 * kMargin)));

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
