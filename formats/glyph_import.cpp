#include "formats/glyph_import.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "fontfile/grid.h"
#include "formats/parallel.h"
#include "formats/path_fit.h"
#include "formats/text.h"

namespace formats {

namespace {

// Fine points one glyph may be followed by on the grid before it is refused: a tenth of a grid
// unit each, twenty times the path of the busiest real glyph, few enough that no path costs
// much time or memory.
constexpr size_t kMaxGlyphPoints = size_t{1} << 16;
constexpr size_t kFitThreads = 8;

// A grid position as messages give it: to a tenth of a unit, which is all that tells.
std::string grid_text(double v) {
  return number_text(std::abs(v) < 1e15 ? std::round(v * 10) / 10 : v);
}

// Why a glyph does not fit at this scale; empty when it does. A value fits when it rounds into
// the range; the test is made on the unrounded value, so that no size of number is cast.
std::string outside(const SourceGlyph& g, double scale) {
  const double w = g.advance * scale;
  if (!fontfile::rounds_into_width(w))
    return g.advance_text + " (grid " + grid_text(w) + ") lies outside " + fontfile::width_range();
  for (const PathPoint& p : g.extremes) {
    const double x = p.x * scale, y = p.y * scale;
    if (!fontfile::rounds_into_grid(x) || !fontfile::rounds_into_grid(y))
      return "point " + number_text(p.x) + "," + number_text(p.y) + " (grid " + grid_text(x) + "," +
             grid_text(y) + ") lies outside " + fontfile::grid_range();
  }
  return {};
}

bool fits(const SourceGlyph& g, double scale) {
  return outside(g, scale).empty();
}

SourceSubpath scaled(const SourceSubpath& sp, double scale) {
  SourceSubpath grid{{sp.start.x * scale, sp.start.y * scale}, {}};
  grid.segments.reserve(sp.segments.size());
  for (const PathSegment& s : sp.segments) grid.segments.push_back(s.scaled(scale));
  return grid;
}

// The fine points the grid fit follows the glyph by; counted before any is made.
size_t fit_points(const SourceGlyph& g, double scale) {
  size_t n = 0;
  for (const SourceSubpath& sp : g.subpaths) {
    n += formats::fit_points(scaled(sp, scale));
    if (n > kMaxGlyphPoints) break;
  }
  return n;
}

fontfile::GlyphDef to_grid(const SourceGlyph& g, double scale) {
  fontfile::GlyphDef out;
  out.code = g.code;
  out.width = static_cast<int8_t>(std::lround(g.advance * scale));
  for (const SourceSubpath& sp : g.subpaths) {
    if (sp.segments.empty()) continue;  // a move-to alone draws nothing
    const std::vector<fontfile::Point> pts = fit_to_grid(scaled(sp, scale));
    for (size_t k = 0; k < pts.size(); ++k)
      out.strokes.push_back({static_cast<int8_t>(k == 0 ? 2 : 3), static_cast<int16_t>(pts[k].x),
                             static_cast<int16_t>(pts[k].y)});
  }
  out.strokes.push_back({0, 0, 0});
  return out;
}

// The largest cap height at which every glyph fits (those that fit at no cap height left out
// when `ignore_hopeless`); 0 when there is none.
int largest_fitting_cap(const std::vector<SourceGlyph>& glyphs, double cap_height,
                        bool ignore_hopeless) {
  for (int c = kMaxImportCap; c >= kMinImportCap; --c) {
    bool all = true;
    for (const SourceGlyph& g : glyphs)
      if (!fits(g, c / cap_height) && !(ignore_hopeless && !fits(g, 1 / cap_height))) {
        all = false;
        break;
      }
    if (all) return c;
  }
  return 0;
}

std::string family_name(std::string_view family) {
  std::string name;
  for (const char c : family)
    if (std::isalnum(static_cast<unsigned char>(c)) && name.size() < 4)
      name += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return name;
}

}  // namespace

void SourceGlyph::add(SourceSubpath subpath) {
  if (!subpath.segments.empty()) {
    draws = true;
    extremes.push_back(subpath.start);
    for (const PathSegment& s : subpath.segments) extreme_points(s, extremes);
  }
  subpaths.push_back(std::move(subpath));
}

Heights source_heights(const std::vector<SourceGlyph>& glyphs) {
  std::vector<GlyphReach> reach;
  for (const SourceGlyph& g : glyphs) {
    if (!g.draws) continue;
    GlyphReach r{g.code, g.extremes[0].y, g.extremes[0].y};
    for (const PathPoint& p : g.extremes) {
      r.lowest = std::min(r.lowest, p.y);
      r.highest = std::max(r.highest, p.y);
    }
    reach.push_back(r);
  }
  return measure_heights(reach);
}

Result<FittedGlyphs> fit_glyphs(std::vector<SourceGlyph> glyphs, double cap_height, int cap,
                                bool skip_unfit) {
  if (const double unit = 1 / cap_height; !std::isfinite(unit) || unit <= 0)
    return Error{"", "a height of " + number_text(cap_height) + " gives no finite scale"};
  FittedGlyphs result;
  result.cap = cap > 0 ? cap : largest_fitting_cap(glyphs, cap_height, skip_unfit);
  if (result.cap == 0) {
    for (const SourceGlyph& g : glyphs)
      if (!fits(g, 1 / cap_height))
        return Error{g.label, outside(g, 1 / cap_height) + " even at " + setting("cap", "1") +
                                  "; " + flag("skip_unfit") + " leaves out what does not fit"};
  }
  const double scale = result.cap / cap_height;
  for (SourceGlyph& g : glyphs) {
    Says why = outside(g, scale);
    const bool too_long = why.empty() && fit_points(g, scale) > kMaxGlyphPoints;
    if (too_long)
      why = "its path is too long to follow on the grid (more than " +
            std::to_string(kMaxGlyphPoints) + " points a tenth of a grid unit apart)";
    if (why.empty()) continue;
    if (!too_long) why += " at " + setting("cap", std::to_string(result.cap));
    if (!skip_unfit) {
      const int best = too_long ? 0 : largest_fitting_cap(glyphs, cap_height, false);
      const Says other_cap =
          best ? "the largest " + setting("cap") + " that fits is " + std::to_string(best) + ", or "
               : "no " + setting("cap") + " fits, or ";
      return Error{g.label, why + "; " + (too_long ? Says() : other_cap) + flag("skip_unfit") +
                                " leaves out what does not fit"};
    }
    result.skipped.push_back({g.label, why, true});
    g.code = -1;  // left out
  }
  std::vector<const SourceGlyph*> kept;
  for (const SourceGlyph& g : glyphs)
    if (g.code >= 0) kept.push_back(&g);
  // Following a font's curves on the grid takes a good part of a second on one core.
  result.glyphs.resize(kept.size());
  for_each_job(kept.size(), kFitThreads,
               [&](size_t k) { result.glyphs[k] = to_grid(*kept[k], scale); });
  if (result.glyphs.empty())
    return Error{"", "no glyph fits the grid at " + setting("cap", std::to_string(result.cap))};
  return result;
}

std::string import_text(std::string_view kind, std::string_view family, std::string_view source,
                        std::string_view author) {
  std::string t(kind);
  const auto add = [&t](std::string_view before, std::string_view part) {
    if (part.empty()) return;
    if (!t.empty()) t += before;
    t += part;
  };
  add(" ", family);
  add(" ", source.empty() ? std::string_view() : "from");
  add(" ", source);
  add(", by ", author);
  return t;
}

Result<fontfile::FontDef> imported_font(FittedGlyphs fitted, std::string_view family,
                                        std::string_view text, std::string_view fallback,
                                        Encoding encoding) {
  if (fitted.glyphs.front().code > 0x7f)
    return Error{"", "the first code would be " + code_name(fitted.glyphs.front().code) +
                         "; the format needs it to be 0x7f or below (see " + setting("codes") +
                         ")"};
  fontfile::FontDef def = font_of_glyphs(std::move(fitted.glyphs));
  set_font_names(def, family_name(family));
  def.fields.font_major = 1;
  def.fields.min_major = 1;
  def.header.sig = '+';
  // The cap line as asked; the base line (the capitals' median bottom) and the descender line
  // (the small letters' lowest point) measured on the grid, as the Hershey import measures them.
  const Heights h = measure_heights(glyph_reaches(def.glyphs));
  def.header.org_to_cap = static_cast<int8_t>(fitted.cap);
  def.header.org_to_base = static_cast<int8_t>(h.base);
  def.header.org_to_dec = static_cast<int8_t>(std::min(h.dec, 0.0));
  std::string t = utf8_to_bytes(text).value_or(std::string(fallback));
  std::replace(t.begin(), t.end(), '\x1a', '?');
  def.text = with_encoding_line(t, encoding, fontfile::kLastTextEnd);
  return def;
}

}  // namespace formats
