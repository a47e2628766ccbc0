/*
 * Reduces glyphs to their lowest and highest y, then derives guide lines from those extents.
 * Medians keep one odd capital from shifting the cap or base line, while the descender takes the
 * single lowest value. Both steps accept empty input.
 */
#include "formats/heights.h"

#include <algorithm>

#include "fontfile/lines.h"

namespace formats {

namespace {

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

bool capital(int code) {
  return code >= 'A' && code <= 'Z';
}

bool small_letter(int code) {
  return code >= 'a' && code <= 'z';
}

}  // namespace

Heights measure_heights(const std::vector<GlyphReach>& reach) {
  Heights h;
  std::vector<double> tops, bottoms, all_tops, small_bottoms, all_bottoms;
  for (const GlyphReach& g : reach) {
    all_tops.push_back(g.highest);
    all_bottoms.push_back(g.lowest);
    if (capital(g.code)) {
      tops.push_back(g.highest);
      bottoms.push_back(g.lowest);
    }
    if (small_letter(g.code)) small_bottoms.push_back(g.lowest);
  }
  if (!tops.empty()) {
    h.cap = median(tops);
    h.base = median(bottoms);
  }
  h.all_top = median(all_tops);
  // With no glyphs at all both lists are empty, and the test on the next line keeps min_element's
  // end iterator from being dereferenced.
  if (small_bottoms.empty()) small_bottoms = all_bottoms;
  if (!small_bottoms.empty()) h.dec = *std::min_element(small_bottoms.begin(), small_bottoms.end());
  return h;
}

std::vector<GlyphReach> glyph_reaches(const std::vector<fontfile::GlyphDef>& glyphs) {
  std::vector<GlyphReach> reach;
  for (const auto& g : glyphs) {
    bool any = false;
    GlyphReach r{g.code, 0, 0};
    for (const auto& line : fontfile::glyph_lines(g.strokes))
      for (const auto& p : line) {
        // The first point sets both ends, so a glyph from y 5 to 9 is not stretched down to the
        // initial 0.
        r.lowest = any ? std::min<double>(r.lowest, p.y) : p.y;
        r.highest = any ? std::max<double>(r.highest, p.y) : p.y;
        any = true;
      }
    if (any) reach.push_back(r);
  }
  return reach;
}

}  // namespace formats
