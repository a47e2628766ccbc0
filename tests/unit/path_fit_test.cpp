// Curves on the grid: fonts of circles, arcs, S-curves and letters of real shapes, made here as
// SVG fonts at several sizes and offsets from the grid, imported at cap height 21; the largest
// distance between each glyph's source path and its imported lines, both ways, is measured.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

#include "fontfile/lines.h"
#include "formats/path_fit.h"
#include "formats/svg_font.h"
#include "formats/svg_path.h"
#include "support/distance.h"

namespace {

using formats::PathPoint;

// Dividing a font coordinate by this gives grid units: 700 / 33.33 = 21. It has to agree with the
// cap-height and the height of H in the SVG built below, or source and import are measured at
// different scales.
constexpr double kUnitsPerGrid = 700.0 / 21;  // the capitals stand 700 units tall

// Two decimals round a coordinate to 0.01 font unit, about 0.0003 of a grid unit. The measured
// source is parsed back from this same text, so the rounding does not count as fitting error.
std::string num(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", v);
  return buf;
}

// Joins strings with += (GCC 12 warns falsely on some chains of +).
template <typename... Parts>
std::string cat(const Parts&... parts) {
  // Parts must be strings or characters: += would take a bare double as a single char without an
  // error, so numbers go through num or std::to_string first.
  std::string s;
  ((s += parts), ...);
  return s;
}

std::string pt(PathPoint p) {
  return cat(num(p.x), " ", num(p.y));
}

// A smooth curve through the points (a Catmull-Rom spline as cubic curves), open or closed.
std::string spline(const std::vector<PathPoint>& p, bool closed, bool move = true) {
  // There must be at least one point, since p[0] is read without a check and n - 1 would wrap
  // round on an empty list.
  const size_t n = p.size();
  // Neighbours past the ends: a closed curve wraps round, so with 5 points at(-1) is point 4,
  // while an open one repeats its end point. The extra + n is needed because % of a negative
  // number is negative in C++.
  auto at = [&](long k) {
    if (closed)
      return p[static_cast<size_t>((k % static_cast<long>(n) + static_cast<long>(n)) %
                                   static_cast<long>(n))];
    return p[static_cast<size_t>(std::clamp(k, 0L, static_cast<long>(n) - 1))];
  };
  std::string d = move ? cat("M", pt(p[0])) : "";
  // A closed curve has one piece more, from the last point back to the first.
  const long pieces = static_cast<long>(closed ? n : n - 1);
  for (long k = 0; k < pieces; ++k) {
    const PathPoint a = at(k - 1), b = at(k), c = at(k + 1), e = at(k + 2);
    // The tangent at b is (c - a) / 2 and a cubic's handle is a third of it, hence the sixth. With
    // a = (0,0), b = (6,0) and c = (12,6) the first handle is (8,1). Neighbouring pieces use the
    // same tangent at their shared point, which keeps the joint smooth.
    d += cat(" C", pt({b.x + (c.x - a.x) / 6, b.y + (c.y - a.y) / 6}), " ",
             pt({c.x - (e.x - b.x) / 6, c.y - (e.y - b.y) / 6}), " ", pt(c));
  }
  return d + (closed ? " Z" : "");
}

// Draws four quarter curves from the rightmost point round through (0, ry), in whatever units the
// caller uses: font units for the imported glyphs, grid units in the symmetry test.
std::string ellipse(PathPoint c, double rx, double ry) {
  // Handles this fraction of the radius long keep a quarter cubic within about 0.03% of a true
  // ellipse, under 0.01 grid unit even at radius 20.
  const double k = 0.5522847498;
  auto P = [&](double x, double y) { return pt({c.x + x, c.y + y}); };
  return cat("M", P(rx, 0), " C", P(rx, k * ry), " ", P(k * rx, ry), " ", P(0, ry), " C",
             P(-k * rx, ry), " ", P(-rx, k * ry), " ", P(-rx, 0), " C", P(-rx, -k * ry), " ",
             P(-k * rx, -ry), " ", P(0, -ry), " C", P(k * rx, -ry), " ", P(rx, -k * ry), " ",
             P(rx, 0), " Z");
}

// One letter in design units, y upwards, so the tail of g lies below zero. The flag beside a point
// list says whether its spline closes; the lists in lines are open polylines.
struct Letter {
  const char* name;
  std::vector<std::pair<std::vector<PathPoint>, bool>> splines = {};  // in a 10 by 14 box
  std::vector<std::vector<PathPoint>> lines = {};
  std::vector<std::pair<PathPoint, PathPoint>> ellipses = {};  // centre, radii
};

// Letters of real shapes, drawn in a box 10 wide and 14 tall (the cap height).
const std::vector<Letter>& letters() {
  // Rows give name, splines, lines and ellipses in that order; trailing lists left out stay empty.
  static const std::vector<Letter> all = {
      {"O", {}, {}, {{{5, 7}, {4.5, 7}}}},
      {"o", {}, {}, {{{5, 5}, {4.2, 5}}}},
      {"0", {}, {}, {{{5, 7}, {3.5, 7}}}},
      {"S",
       {{{{9, 12},
          {7, 13.6},
          {5, 14},
          {2, 13.3},
          {1, 11},
          {2, 8.7},
          {5, 7.4},
          {8, 5.8},
          {9, 3.5},
          {8, 1},
          {5, 0},
          {2, 0.5},
          {0.8, 2}},
         false}}},
      {"s",
       {{{{8.5, 8.5}, {5, 10}, {1.5, 8.8}, {2, 6}, {5, 5}, {8, 4}, {8.5, 1.5}, {5, 0}, {1, 1.3}},
         false}}},
      {"C",
       {{{{9, 11.5},
          {7, 13.6},
          {4.5, 14},
          {1.5, 11.5},
          {1, 7},
          {1.5, 2.5},
          {4.5, 0},
          {7, 0.4},
          {9, 2.5}},
         false}}},
      {"e",
       {{{{9, 5}, {8.5, 8}, {5, 10}, {1.5, 8}, {1, 5}, {2, 1.5}, {5, 0}, {8, 1}}, false}},
       {{{1, 5}, {9, 5}}}},
      {"a",
       {{{{9, 5}, {7, 8.5}, {4.5, 9.5}, {1.5, 7.5}, {1, 4.5}, {2, 1}, {4.5, 0}, {7, 1.5}, {9, 5}},
         false}},
       {{{9, 10}, {9, 0}}}},
      {"3",
       {{{{1, 12.5}, {4, 14}, {7.5, 13}, {8, 10.5}, {5, 8}}, false},
        {{{5, 8}, {8.5, 6.5}, {9, 3.5}, {7, 0.5}, {4, 0}, {1, 1.5}}, false}}},
      {"8", {}, {}, {{{5, 10.6}, {3.4, 3.4}}, {{5, 3.6}, {4.2, 3.6}}}},
      {"D",
       {{{{4, 14}, {8, 12.5}, {9.5, 7}, {8, 1.5}, {4, 0}}, false}},
       {{{4, 0}, {1, 0}, {1, 14}, {4, 14}}}},
      {"U",
       {{{{1, 5}, {2, 1}, {5, 0}, {8, 1}, {9, 5}}, false}},
       {{{1, 14}, {1, 5}}, {{9, 5}, {9, 14}}}},
      {"J", {{{{8, 4}, {6.5, 0.5}, {4, 0}, {1.5, 1}, {0.5, 3.5}}, false}}, {{{8, 14}, {8, 4}}}},
      {"2",
       {{{{1, 11.5}, {3, 13.6}, {6, 14}, {8.5, 12}, {8, 9}, {5, 6}, {1, 0}}, false}},
       {{{1, 0}, {9, 0}}}},
      {"6",
       {{{{8, 13},
          {5, 14},
          {2, 12},
          {1, 7},
          {1.5, 3},
          {4, 0},
          {7, 0.5},
          {9, 3.5},
          {8, 7},
          {5, 8.5},
          {2, 7},
          {1, 4.5}},
         false}}},
      {"9",
       {{{{2, 1},
          {5, 0},
          {8, 2},
          {9, 7},
          {8.5, 11},
          {6, 14},
          {3, 13.5},
          {1, 10.5},
          {2, 7},
          {5, 5.5},
          {8, 7},
          {9, 9.5}},
         false}}},
      {"&",
       {{{{9, 0},
          {4, 6},
          {2.5, 9},
          {3, 12.5},
          {5, 14},
          {7, 12.8},
          {7, 10.5},
          {4, 8},
          {1, 5},
          {1, 2},
          {3.5, 0},
          {6.5, 1},
          {9.5, 5}},
         false}}},
      {"g",
       {{{{9, -2}, {7.5, -4.5}, {5, -5}, {2, -4}}, false}},
       {{{9, 10}, {9, -2}}},
       {{{5, 5}, {4, 5}}}},
      {"P",
       {{{{5, 14}, {8.5, 12.5}, {8.5, 8.5}, {5, 7}}, false}},
       {{{1, 0}, {1, 14}, {5, 14}}, {{5, 7}, {1, 7}}}},
      {"B",
       {{{{5, 14}, {8, 12.8}, {8, 9}, {5, 7.5}}, false},
        {{{5, 7.5}, {9, 6}, {9, 1.5}, {5, 0}}, false}},
       {{{5, 0}, {1, 0}, {1, 14}, {5, 14}}, {{5, 7.5}, {1, 7.5}}}},
      {"G",
       {{{{9, 11.5},
          {7, 13.6},
          {4.5, 14},
          {1.5, 11.5},
          {1, 7},
          {1.5, 2.5},
          {4.5, 0},
          {7, 0.4},
          {9, 2.5}},
         false}},
       {{{9, 2.5}, {9, 6}, {6, 6}}}},
      {"Q", {}, {{{6, 3}, {9.5, -1}}}, {{{5, 7}, {4.5, 7}}}},
      {"c", {{{{8.5, 8}, {5, 10}, {1.5, 8.5}, {1, 5}, {1.5, 1.5}, {5, 0}, {8.5, 2}}, false}}},
      {"?",
       {{{{1, 11}, {2.5, 13.5}, {5, 14}, {8, 12.5}, {8, 9.5}, {5, 7}, {5, 4}}, false}},
       {{{5, 0.5}, {5, 0}}}},
  };
  return all;
}

struct TestGlyph {
  std::string d;
};

// Gives 130 paths in font units: 72 letters, 30 circles, 16 arcs and 12 S-curves. A path's index
// picks its character code later, so adding shapes uses up codes.
std::vector<TestGlyph> test_glyphs() {
  std::vector<TestGlyph> out;
  // Letters at three sizes, standing on the base line as a font's do, each moved sideways off
  // the grid by its own fraction of a unit.
  int n = 0;
  // At size 1 the box of 14 is 700 units, the full cap height; 0.71 and 0.47 bring it to about
  // 14.9 and 9.9 grid units.
  for (const double size : {1.0, 0.71, 0.47})
    for (const Letter& l : letters()) {
      const double u = 50 * size;  // font units a design unit
      // The step of 11.3 units is about a third of a grid unit. Because n runs on across the sizes
      // and 24 letters is not a multiple of 7, a letter gets another offset at the next size: O
      // starts at 40, then 73.9, then 107.8.
      const PathPoint at{40 + 11.3 * (n % 7), 0};
      ++n;
      auto map = [&](PathPoint p) { return PathPoint{at.x + p.x * u, at.y + p.y * u}; };
      std::string d;
      for (const auto& [pts, closed] : l.splines) {
        std::vector<PathPoint> m;
        for (const PathPoint& p : pts) m.push_back(map(p));
        d += cat(spline(m, closed), " ");
      }
      for (const auto& line : l.lines) {
        d += cat("M", pt(map(line[0])));
        for (size_t k = 1; k < line.size(); ++k) d += cat(" L", pt(map(line[k])));
        d += " ";
      }
      // The centre is moved and scaled, but radii are lengths and are only scaled.
      for (const auto& [c, r] : l.ellipses) d += cat(ellipse(map(c), r.x * u, r.y * u), " ");
      out.push_back({d});
    }
  // Circles from a grid unit to 20 across, centred on, between and off the grid points.
  for (const double r : {1.0, 1.5, 2.5, 3.5, 5.0, 7.0, 9.5, 12.0, 16.0, 20.0})
    for (const double off : {0.0, 0.5, 0.31}) {
      const PathPoint c{(22 + off) * kUnitsPerGrid, (10 + off) * kUnitsPerGrid};
      out.push_back({ellipse(c, r * kUnitsPerGrid, r * kUnitsPerGrid)});
    }
  // Arcs of every sweep and size.
  for (const double r : {3.0, 6.5, 11.0, 17.0})
    for (const double sweep : {60.0, 135.0, 220.0, 315.0}) {
      const double a0 = 20 * std::numbers::pi / 180, a1 = a0 + sweep * std::numbers::pi / 180;
      const PathPoint c{24.2 * kUnitsPerGrid, 10.6 * kUnitsPerGrid};
      const double R = r * kUnitsPerGrid;
      // The large-arc flag must be 1 beyond 180 degrees; with 0, the 220 degree arc would become a
      // 140 degree one about another centre. The sweep flag stays 1 because the angle grows from
      // a0 to a1.
      out.push_back({cat("M", pt({c.x + R * std::cos(a0), c.y + R * std::sin(a0)}), " A", num(R),
                         " ", num(R), " 0 ", sweep > 180 ? "1" : "0", " 1 ",
                         pt({c.x + R * std::cos(a1), c.y + R * std::sin(a1)}))});
    }
  // S-curves, tall and short, steep and flat.
  for (const double h : {6.0, 11.0, 16.0, 21.0})
    for (const double w : {4.0, 9.0, 15.0}) {
      // The handles overshoot the width by a fifth on both sides, so x runs slightly backwards in
      // the middle of the curve while y keeps rising.
      const double x = 3.4 * kUnitsPerGrid, W = w * kUnitsPerGrid, H = h * kUnitsPerGrid;
      out.push_back({cat("M", pt({x, 0}), " C", pt({x + W * 1.2, H * 0.1}), " ",
                         pt({x - W * 0.2, H * 0.9}), " ", pt({x + W, H}))});
    }
  return out;
}

// The codes the test glyphs take: none of A-Z, whose reference glyphs fix the cap height.
std::vector<int> test_codes() {
  std::vector<int> codes;
  // This leaves 164 codes: 68 printable ASCII characters outside A-Z and 96 from 0xa0 up.
  for (int c = 0x21; c <= 0xff; ++c)
    if ((c < 'A' || c > 'Z') && c != 0x7f && !(c >= 0x80 && c < 0xa0)) codes.push_back(c);
  return codes;
}

using fixture::Lines;

// The largest distance from a point of `from` to the nearest line of `to`.
double one_way(const Lines& from, const Lines& to) {
  return fixture::one_way(from, to, 0.02);
}

// All shapes go through one import as a single font, then each is found again by its code and
// compared with its own path. The limits apply to the whole set, so one poor fit does not fail the
// test.
TEST(CurvesOnTheGrid, StayAsCloseToTheSourceAsTheGridAllows) {
  const std::vector<TestGlyph> glyphs = test_glyphs();
  const std::vector<int> codes = test_codes();
  // Without enough codes the loops below would read past the end of codes.
  ASSERT_LE(glyphs.size(), codes.size());
  std::string svg =
      "<svg xmlns=\"http://www.w3.org/2000/svg\"><defs><font horiz-adv-x=\"1500\">"
      "<font-face units-per-em=\"1000\" cap-height=\"700\"/>"
      "<glyph unicode=\"H\" d=\"M0 0 L0 700 M400 0 L400 700 M0 350 L400 350\"/>"
      "<glyph unicode=\"I\" d=\"M100 0 L100 700\"/>";
  // Numeric character references let codes such as the quote, & and < stand in an XML attribute.
  for (size_t k = 0; k < glyphs.size(); ++k)
    svg += "<glyph unicode=\"&#" + std::to_string(codes[k]) + ";\" d=\"" + glyphs[k].d + "\"/>";
  svg += "</font></defs></svg>";
  formats::SvgImportOptions options;
  const auto imported = formats::import_svg(svg, options);
  ASSERT_TRUE(imported.ok()) << imported.error().text();
  const fontfile::FontDef& font = imported.value().font;
  // The source is scaled by kUnitsPerGrid, so the distances mean something only if the import
  // chose 21 as well.
  ASSERT_EQ(font.header.org_to_cap, 21);

  std::vector<double> worst;
  std::string report;
  for (size_t k = 0; k < glyphs.size(); ++k) {
    const auto g = std::find_if(font.glyphs.begin(), font.glyphs.end(),
                                [&](const auto& d) { return d.code == codes[k]; });
    ASSERT_NE(g, font.glyphs.end()) << codes[k];
    Lines source, lines;
    for (const auto& sp : formats::parse_path_data(glyphs[k].d).value()) {
      // The source is scaled but not shifted, so a glyph that the import moved sideways would show
      // up as distance.
      formats::SourceSubpath grid{{sp.start.x / kUnitsPerGrid, sp.start.y / kUnitsPerGrid}, {}};
      for (const auto& s : sp.segments) grid.segments.push_back(s.scaled(1 / kUnitsPerGrid));
      source.push_back(formats::flatten(grid, 0.002));
    }
    for (const auto& line : fontfile::glyph_lines(g->strokes)) {
      lines.emplace_back();
      for (const auto& p : line) lines.back().push_back({double(p.x), double(p.y)});
    }
    // Both directions are needed: source to lines finds parts of the curve left undrawn, lines to
    // source finds strokes that stray from it.
    const double h = std::max(one_way(source, lines), one_way(lines, source));
    worst.push_back(h);
    if (h > 0.7) report += cat(" ", std::to_string(codes[k]), ":", num(h));
  }
  std::vector<double> sorted = worst;
  std::sort(sorted.begin(), sorted.end());
  // With an even count this is the upper of the two middle values: index 65 of 130.
  const double median = sorted[sorted.size() / 2];
  // Nearest rank: ceil(0.99 * 130) = 129, so index 128, the second largest. One glyph may
  // therefore exceed the limit, and a second one fails the test.
  const double p99 =
      sorted[static_cast<size_t>(std::ceil(0.99 * static_cast<double>(sorted.size()))) - 1];
  std::printf("%zu glyphs: median %.3f, 99th percentile %.3f, worst %.3f grid units\n",
              sorted.size(), median, p99, sorted.back());
  EXPECT_LE(median, 0.45);
  EXPECT_LE(p99, 0.7) << "glyphs beyond 0.7:" << report;
}

}  // namespace

namespace {

// Symmetric shapes stay symmetric: a circle or an ellipse centred on the grid or halfway
// between its lines comes back as a polygon that is its own mirror image across both axes.
TEST(CurvesOnTheGrid, SymmetricShapesStaySymmetric) {
  // Coordinates here are grid units already. Twice a centre must be a whole number so that
  // mirrored grid points stay whole: about 22.5, x = 20 goes to 45 - 20 = 25.
  for (const PathPoint c : {PathPoint{22, 10}, PathPoint{22.5, 10.5}, PathPoint{22, 10.5}})
    for (const double rx : {2.5, 3.0, 4.5, 7.0, 10.5})
      for (const double ry : {rx, rx * 1.3}) {
        const auto data = formats::parse_path_data(ellipse(c, rx, ry));
        const auto pts = formats::fit_to_grid(data.value()[0]);
        using Edge = std::pair<std::pair<int, int>, std::pair<int, int>>;
        // Zero can stand for "keep" because no centre lies on an axis.
        auto edges = [&](int mx, int my) {  // mx, my: 2 * the mirror line, or 0 to keep
          std::vector<Edge> out;
          // Edges join consecutive points, so the closing edge counts only if pts ends on its
          // starting point.
          for (size_t k = 1; k < pts.size(); ++k) {
            auto m = [&](fontfile::Point p) {
              return std::pair{mx ? mx - p.x : p.x, my ? my - p.y : p.y};
            };
            auto a = m(pts[k - 1]), b = m(pts[k]);
            // Mirroring reverses the direction of travel, so an edge is stored with its smaller
            // end first, and the sort below removes the effect of where the polygon starts. About
            // x = 22, (20,10)-(21,12) becomes (23,12)-(24,10).
            out.push_back(a < b ? Edge{a, b} : Edge{b, a});
          }
          std::sort(out.begin(), out.end());
          return out;
        };
        const int mx = static_cast<int>(2 * c.x), my = static_cast<int>(2 * c.y);
        if (edges(0, 0) != edges(mx, 0) || edges(0, 0) != edges(0, my)) {
          std::string s;
          for (auto p : pts) s += cat("(", std::to_string(p.x), ",", std::to_string(p.y), ")");
          // A failure is recorded without stopping, so the remaining centres and radii are still
          // tried.
          ADD_FAILURE() << "centre " << c.x << "," << c.y << ", radii " << rx << "," << ry << ": "
                        << s;
        }
      }
}

}  // namespace
