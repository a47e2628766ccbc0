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

// Code points of UTF-8 text; a byte that does not start a well-formed character stands for
// itself, so that Latin-1 text in a non-UTF-8 terminal still works.
std::vector<long> code_points(std::string_view s) {
  std::vector<long> out;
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
      out.push_back(b);
      ++k;
    } else {
      out.push_back(cp);
      k += static_cast<size_t>(n);
    }
  }
  return out;
}

}  // namespace

TextLayout layout_text(const fontfile::LoadedFont& font, std::string_view text) {
  const Metrics m = font_metrics(font);
  TextLayout t;
  t.lines.push_back({});
  const std::vector<long> cps = code_points(text);
  int x = 0;
  for (size_t k = 0; k < cps.size(); ++k) {
    const bool escaped_newline = cps[k] == '\\' && k + 1 < cps.size() && cps[k + 1] == 'n';
    if (cps[k] == '\n' || escaped_newline) {
      if (escaped_newline) ++k;
      t.lines.push_back({t.lines.back().y - m.line_distance(), {}});
      x = 0;
      continue;
    }
    PlacedGlyph p;
    p.code = static_cast<int>(cps[k]);
    p.glyph = p.code <= 0xff ? font.glyph(p.code) : nullptr;
    p.x = x;
    p.advance = p.glyph ? p.glyph->width : missing_advance(m);
    if (!p.glyph && std::find(t.missing.begin(), t.missing.end(), p.code) == t.missing.end())
      t.missing.push_back(p.code);
    x += p.advance;
    t.lines.back().glyphs.push_back(p);
  }
  return t;
}

}  // namespace draw
