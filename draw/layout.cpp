#include "draw/layout.h"

#include <algorithm>
#include <cstdio>

namespace draw {

std::string character_name(int cp) {
  char buf[32];
  if (cp >= 0x21 && cp <= 0x7e)
    std::snprintf(buf, sizeof buf, "'%c' (0x%02x)", cp, cp);
  else if (cp <= 0xff)
    std::snprintf(buf, sizeof buf, "0x%02x", cp);
  else
    std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(cp));
  return buf;
}

namespace {

struct TextChar {
  long cp = 0;       // the character, or the byte that is not UTF-8
  bool raw = false;  // a byte that stands for the code of its own number
};

// Code points of UTF-8 text; a byte that does not start a well-formed character stands for
// the code of its own number, so that text in the font's own encoding still works in a
// terminal that is not UTF-8.
std::vector<TextChar> code_points(std::string_view s) {
  std::vector<TextChar> out;
  for (size_t k = 0; k < s.size();) {
    const auto b = static_cast<unsigned char>(s[k]);
    int n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    long cp = n == 1 ? b : n == 2 ? (b & 0x1f) : n == 3 ? (b & 0x0f) : (b & 0x07);
    bool ok = n > 0 && k + static_cast<size_t>(n) <= s.size();
    for (int j = 1; ok && j < n; ++j) {
      const auto c = static_cast<unsigned char>(s[k + static_cast<size_t>(j)]);
      ok = (c & 0xc0) == 0x80;
      cp = (cp << 6) | (c & 0x3f);
    }
    if (!ok) {
      out.push_back({b, true});
      ++k;
    } else {
      out.push_back({cp, false});
      k += static_cast<size_t>(n);
    }
  }
  return out;
}

}  // namespace

TextLayout layout_text(const fontfile::LoadedFont& font, std::string_view text,
                       formats::Encoding encoding) {
  const Metrics m = font_metrics(font);
  TextLayout t;
  t.lines.push_back({});
  const std::vector<TextChar> cps = code_points(text);
  int x = 0;
  for (size_t k = 0; k < cps.size(); ++k) {
    const bool escaped_newline = cps[k].cp == '\\' && k + 1 < cps.size() && cps[k + 1].cp == 'n';
    if (cps[k].cp == '\n' || escaped_newline) {
      if (escaped_newline) ++k;
      t.lines.push_back({t.lines.back().y - m.line_distance(), {}});
      x = 0;
      continue;
    }
    PlacedGlyph p;
    p.code = static_cast<int>(cps[k].cp);
    const std::optional<int> code =
        cps[k].raw ? p.code : formats::char_to_code(static_cast<char32_t>(cps[k].cp), encoding);
    p.glyph = code ? font.glyph(*code) : nullptr;
    p.x = x;
    p.advance = p.glyph ? p.glyph->width : missing_advance(m);
    if (!p.glyph && std::find(t.missing.begin(), t.missing.end(), p.code) == t.missing.end())
      t.missing.push_back(p.code);
    x += p.advance;
    t.lines.back().glyphs.push_back(p);
  }
  return t;
}

std::vector<fontfile::Polyline> text_polylines(const TextLayout& t) {
  std::vector<fontfile::Polyline> out;
  for (const TextLine& line : t.lines)
    for (const PlacedGlyph& p : line.glyphs) {
      if (!p.glyph) continue;
      for (fontfile::Polyline& l : fontfile::glyph_lines(p.glyph->strokes)) {
        for (fontfile::Point& pt : l) {
          pt.x += p.x;
          pt.y += line.y;
        }
        out.push_back(std::move(l));
      }
    }
  return out;
}

}  // namespace draw
