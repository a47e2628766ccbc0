/*
 * Works out the guide lines of a font and sets text in it, all in grid units with y growing
 * upwards. layout_text decodes the text into code points, then moves an x position along each line
 * by the width of a glyph or of the missing box. The line distance comes from font_metrics, which
 * falls back on the boxes of the glyphs when the header's lines are unusable. A layout holds
 * pointers into the font, so the font must outlive it.
 */
#include "strokefont/layout.h"

#include <algorithm>
#include <cstdio>

#include "strokefont/common.h"

namespace strokefont {

// The first point sets all four sides; otherwise the initial zeros would count as a point and
// stretch the box to the origin.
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

// Two opposite corners are enough to cover the other box. An empty one is skipped, since its zeros
// are not a point.
void Box::add(const Box& b) {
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

// In the fallback the base is 0, cap is at least 1 and dec at most 0, so the height stays positive
// even without strokes. Glyphs reaching from -7 to 14 give cap 14, dec -7, height 21 and a line
// distance of 21 + 11 = 32.
Metrics font_metrics(const fontfile::LoadedFont& font) {
  Metrics m{font.header.org_to_cap, font.header.org_to_base, font.header.org_to_dec};
  if (m.cap > m.dec) return m;
  Box all;
  for (const auto& g : font.glyphs) all.add(glyph_box(g));
  m.base = 0;
  m.cap = all.empty ? 1 : std::max(all.y1, 1);
  m.dec = all.empty ? 0 : std::min(all.y0, 0);
  if (m.cap <= m.dec) m.cap = m.dec + 1;
  return m;
}

std::string character_name(int cp) {
  char buf[32];
  // The space and 0x7f fall outside this range, as neither would show between the quotes.
  if (cp >= 0x21 && cp <= 0x7e)
    std::snprintf(buf, sizeof buf, "'%c' (0x%02x)", cp, cp);
  else if (cp <= 0xff)
    std::snprintf(buf, sizeof buf, "0x%02x", cp);
  else
    std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(cp));
  return buf;
}

// Half the height, rounded down: 21 gives 10. A height of 1 would give 0, and the lower bound
// keeps the position moving.
int missing_advance(const Metrics& m) {
  return std::max(1, m.height() / 2);
}

std::vector<int> listed_codes(const fontfile::LoadedFont& font) {
  std::vector<int> codes;
  for (const auto& g : font.glyphs) codes.push_back(g.code);
  return codes;
}

namespace {

// Code points of UTF-8 text; a byte that does not start a well-formed character stands for
// itself, so that Latin-1 text in a non-UTF-8 terminal still works.
std::vector<long> code_points(std::string_view s) {
  std::vector<long> out;
  for (size_t k = 0; k < s.size();) {
    const auto b = static_cast<unsigned char>(s[k]);
    // The lead byte gives the length, 0 meaning it cannot start a character. For 0xc3 0xa9, n is 2
    // and cp starts as 3; the next byte makes it (3 << 6) | 0x29 = 0xe9.
    int n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    long cp = n == 1 ? b : n == 2 ? (b & 0x1f) : n == 3 ? (b & 0x0f) : (b & 0x07);
    // Tested before the loop reads further bytes, so a character cut off at the end of the text is
    // not read past it.
    bool ok = n > 0 && k + static_cast<size_t>(n) <= s.size();
    for (int j = 1; ok && j < n; ++j) {
      const auto c = static_cast<unsigned char>(s[k + static_cast<size_t>(j)]);
      ok = (c & 0xc0) == 0x80;
      cp = (cp << 6) | (c & 0x3f);
    }
    if (!ok) {
      out.push_back(b);
      // Only one byte is used up, so the bytes after it get their own chance to start a character.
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
      // Steps over the n as well; the loop's own increment passes only the backslash.
      if (escaped_newline) ++k;
      t.lines.push_back({t.lines.back().y - m.line_distance(), {}});
      x = 0;
      continue;
    }
    PlacedGlyph p;
    p.code = static_cast<int>(cps[k]);
    // A null glyph marks the code as missing: it then gets the box's advance and goes once into
    // the missing list.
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

}  // namespace strokefont
