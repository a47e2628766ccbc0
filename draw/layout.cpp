#include "draw/layout.h"
#include "draw/lengths.h"
#include "fontfile/utf8.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace draw {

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
  while (!s.empty()) {
    if (const auto c = fontfile::decode_utf8(s)) {
      out.push_back({static_cast<long>(c->cp), false});
      s.remove_prefix(c->length);
    } else {
      out.push_back({static_cast<uint8_t>(s[0]), true});
      s.remove_prefix(1);
    }
  }
  return out;
}

}  // namespace

namespace {

// Stretches the spaces between a line's first and last inked characters so that its advance is
// `width`; a line of one word stays as it is.
void justify(TextLine& line, double width) {
  size_t last_ink = line.glyphs.size();
  while (last_ink > 0 && line.glyphs[last_ink - 1].code == ' ') --last_ink;
  size_t first_ink = 0;
  while (first_ink < last_ink && line.glyphs[first_ink].code == ' ') ++first_ink;
  size_t spaces = 0;
  for (size_t k = first_ink; k < last_ink; ++k) spaces += line.glyphs[k].code == ' ';
  if (spaces == 0 || line.width >= width) return;
  const double extra = (width - line.width) / static_cast<double>(spaces);
  double shift = 0;
  for (size_t k = first_ink; k < line.glyphs.size(); ++k) {
    line.glyphs[k].x += shift;
    if (k < last_ink && line.glyphs[k].code == ' ') {
      line.glyphs[k].advance += extra;
      shift += extra;
    }
  }
  line.width = width;
}

}  // namespace

Align align_named(std::string_view name) {
  if (name == "justify") return Align::kJustify;
  return name == "center" ? Align::kCenter : name == "right" ? Align::kRight : Align::kLeft;
}

namespace {

bool is_space(const PlacedGlyph& g) {
  return g.code == ' ';
}

// The advances of a paragraph summed, so that any part's advance (trailing spaces left out) is
// found at once.
class Advances {
 public:
  explicit Advances(const std::vector<PlacedGlyph>& g) : sum_(g.size() + 1), inked_(g.size() + 1) {
    for (size_t k = 0; k < g.size(); ++k) {
      sum_[k + 1] = sum_[k] + g[k].advance;
      inked_[k + 1] = is_space(g[k]) ? inked_[k] : k + 1;
    }
  }
  double of(size_t from, size_t to) const { return sum_[std::max(from, inked_[to])] - sum_[from]; }

 private:
  std::vector<double> sum_;
  std::vector<size_t> inked_;  // for each end, the end of the last glyph before it that is no space
};

// Where a paragraph's glyphs break into lines: each line is glyphs[from, to). The spaces at a
// break belong to neither line; a paragraph's leading spaces stay with its first word, and its
// trailing spaces with its last line.
struct Span {
  size_t from = 0, to = 0;
};

std::vector<Span> wrap_paragraph(const std::vector<PlacedGlyph>& g, double width) {
  const size_t n = g.size();
  if (width <= 0 || n == 0) return {{0, n}};
  const Advances advance(g);
  // A line exactly the width wide fits, whatever the rounding of sums of advances.
  const double limit = width + 1e-9 * std::max(1.0, std::abs(width));
  std::vector<Span> lines;
  Span line;  // the line being filled
  bool has_word = false;
  for (size_t k = 0; k < n;) {
    size_t word = k;  // the next word, after the spaces before it
    while (word < n && is_space(g[word])) ++word;
    size_t end = word;
    while (end < n && !is_space(g[end])) ++end;
    if (end == word) {  // only spaces are left
      line.to = n;
      break;
    }
    k = end;
    if (has_word) {
      if (advance.of(line.from, end) <= limit) {
        line.to = end;
        continue;
      }
      lines.push_back(line);
      line = {word, word};
    }
    has_word = true;
    // A word wider than a line: as many characters to a line as fit, at least one.
    for (size_t c = line.from; c < end; ++c)
      if (c > line.from && advance.of(line.from, c + 1) > limit) {
        lines.push_back({line.from, c});
        line.from = c;
      }
    line.to = end;
  }
  lines.push_back(line);
  return lines;
}

// How a fallback font's glyphs stand beside the first font's: scaled from its base-to-cap height
// to the first's (or, where a font has none, from descender to cap), its base line moved onto
// the first's.
struct Fitting {
  double scale = 1, rise = 0;
};
Fitting fitting(const Metrics& first, const Metrics& other) {
  const double to = first.cap - first.base > 0 ? first.cap - first.base : first.height();
  const double from = other.cap - other.base > 0 ? other.cap - other.base : other.height();
  const double scale = to / from;
  return {scale, first.base - other.base * scale};
}

}  // namespace

TextLayout layout_text(const fontfile::LoadedFont& font, std::string_view text,
                       formats::Encoding encoding, const LayoutOptions& options) {
  return layout_text(std::vector<LayoutFont>{{&font, encoding}}, text, options);
}

TextLayout layout_text(const std::vector<LayoutFont>& fonts, std::string_view text,
                       const LayoutOptions& options) {
  const fontfile::LoadedFont& font = *fonts.front().font;
  const Metrics m = font_metrics(font);
  std::vector<Fitting> fit(fonts.size());
  for (size_t f = 1; f < fonts.size(); ++f) fit[f] = fitting(m, font_metrics(*fonts[f].font));
  const double line_distance =
      options.line_distance > 0 ? options.line_distance : m.line_distance();
  TextLayout t;
  std::vector<std::vector<PlacedGlyph>> paragraphs(1);
  const std::vector<TextChar> cps = code_points(text);
  for (size_t k = 0; k < cps.size(); ++k) {
    // Two characters that end one line: "\r\n" as a text file from Windows has it, and the
    // two characters \ and n as a command line writes a line end.
    const bool two = k + 1 < cps.size() && ((cps[k].cp == '\\' && cps[k + 1].cp == 'n') ||
                                            (cps[k].cp == '\r' && cps[k + 1].cp == '\n'));
    if (cps[k].cp == '\n' || cps[k].cp == '\r' || two) {
      if (two) ++k;
      paragraphs.emplace_back();
      continue;
    }
    PlacedGlyph p;
    p.code = static_cast<int>(cps[k].cp);
    // A byte that is not UTF-8 is the first font's code of that number; a character, the
    // first font's that draws it.
    for (size_t f = 0; f < (cps[k].raw ? 1 : fonts.size()) && !p.glyph; ++f) {
      const std::optional<int> code =
          cps[k].raw ? p.code
                     : formats::char_to_code(static_cast<char32_t>(cps[k].cp), fonts[f].encoding);
      p.glyph = code ? fonts[f].font->glyph(*code) : nullptr;
      if (p.glyph) p.scale = fit[f].scale, p.rise = fit[f].rise;
    }
    p.advance = (p.glyph ? p.glyph->width * p.scale : missing_advance(m)) + options.letter_spacing;
    if (!p.glyph && std::find(t.missing.begin(), t.missing.end(), p.code) == t.missing.end())
      t.missing.push_back(p.code);
    paragraphs.back().push_back(p);
    ++t.characters;
  }

  for (const auto& paragraph : paragraphs) {
    const std::vector<Span> spans = wrap_paragraph(paragraph, options.width);
    for (const Span& span : spans) {
      TextLine line;
      line.y = -static_cast<double>(t.lines.size()) * line_distance;
      line.glyphs.assign(paragraph.begin() + static_cast<std::ptrdiff_t>(span.from),
                         paragraph.begin() + static_cast<std::ptrdiff_t>(span.to));
      double x = 0;
      for (PlacedGlyph& p : line.glyphs) {
        p.x = x;
        x += p.advance;
      }
      line.width = Advances(line.glyphs).of(0, line.glyphs.size());
      const bool last = &span == &spans.back();
      if (options.align == Align::kJustify && options.width > 0 && !last)
        justify(line, options.width);
      t.lines.push_back(std::move(line));
    }
  }

  t.width = options.width;
  if (t.width <= 0)
    for (const TextLine& line : t.lines) t.width = std::max(t.width, line.width);
  if (options.align == Align::kCenter || options.align == Align::kRight) {
    const double share = options.align == Align::kCenter ? 0.5 : 1.0;
    for (TextLine& line : t.lines) {
      const double shift = (t.width - line.width) * share;
      for (PlacedGlyph& p : line.glyphs) p.x += shift;
    }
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
          if (p.scale == 1 && p.rise == 0) {  // the grid's own points, moved by whole units
            pt.x += static_cast<int>(std::lround(p.x));
            pt.y += static_cast<int>(std::lround(line.y));
            continue;
          }
          const GlyphPoint at = placed_point(p, pt);
          pt.x = static_cast<int>(std::lround(at.x));
          pt.y = static_cast<int>(std::lround(line.y + at.y));
        }
        out.push_back(std::move(l));
      }
    }
  return out;
}

std::optional<formats::Error> empty_text_problem(const TextLayout& t) {
  if (t.characters > 0) return std::nullopt;
  return formats::Error{"", "is empty; there is nothing to draw", "text"};
}

std::optional<formats::Error> backward_spacing_problem(const TextLayout& t, double spacing,
                                                       double per_unit, std::string_view unit) {
  const PlacedGlyph* least = nullptr;
  for (const TextLine& line : t.lines)
    for (const PlacedGlyph& g : line.glyphs)
      if (!least || g.advance < least->advance) least = &g;
  if (!least || least->advance >= 0) return std::nullopt;
  const std::string u(unit);
  const double width = least->advance * per_unit - spacing;  // the glyph's own advance
  return formats::Error{
      "",
      shown_number(spacing) + u + " makes an advance negative (" + character_name(least->code) +
          "'s, " + shown_number(least->advance * per_unit) + u +
          "), so that the text would run backwards; give at least " + shown_number(-width) + u,
      "letter_spacing"};
}

std::vector<std::string> missing_warnings(const TextLayout& t, MissingDrawn drawn) {
  const char* what =
      drawn == MissingDrawn::kEmptyBox ? "drawn as an empty box" : "it draws nothing";
  std::vector<std::string> out;
  for (const int cp : t.missing)
    out.push_back("has no glyph for " + character_name(cp) + "; " + what);
  return out;
}

}  // namespace draw
