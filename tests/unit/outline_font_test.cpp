// Lines widened by a round pen into outlines: the areas the pen covers, one contour where pieces
// meet, the orientation TrueType wants, and the words of a style.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "formats/otf.h"
#include "formats/outline_font.h"

namespace {

using formats::Contour;
using formats::PenPath;
using formats::PenPoint;

// The signed area, positive for a counterclockwise contour with Y upward.
double signed_area(const Contour& c) {
  double a = 0;
  for (size_t k = 0; k < c.size(); ++k) {
    const auto& p = c[k];
    const auto& q = c[(k + 1) % c.size()];
    a += static_cast<double>(p.x) * q.y - static_cast<double>(q.x) * p.y;
  }
  return a / 2;
}

struct PenCase {
  const char* name;
  std::vector<PenPath> paths;
  double width;
  size_t outer, holes;  // clockwise contours, counterclockwise ones
  double area;          // what the true pen covers
};

constexpr double kPi = 3.14159265358979323846;
const double kDisc = kPi * 50 * 50;  // a pen 100 units wide

const PenCase kPens[] = {
    {"dot", {{{0, 0}, {0, 0}}}, 100, 1, 0, kDisc},
    {"line", {{{0, 0}, {1000, 0}}}, 100, 1, 0, 1000 * 100 + kDisc},
    {"retraced line", {{{0, 0}, {1000, 0}, {0, 0}}}, 100, 1, 0, 1000 * 100 + kDisc},
    {"zero-length pieces", {{{0, 0}, {0, 0}, {1000, 0}, {1000, 0}}}, 100, 1, 0, 1000 * 100 + kDisc},
    {"line over a dot on it",
     {{{0, 0}, {1000, 0}}, {{500, 0}, {500, 0}}},
     100,
     1,
     0,
     1000 * 100 + kDisc},
    {"crossing lines",
     {{{0, 0}, {1000, 0}}, {{500, -500}, {500, 500}}},
     100,
     1,
     0,
     2 * (1000 * 100 + kDisc) - 100 * 100},
    {"apart", {{{0, 0}, {0, 0}}, {{1000, 0}, {1000, 0}}}, 100, 2, 0, 2 * kDisc},
    // A closed square path: the pen's square ring with rounded outer corners.
    {"square ring",
     {{{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}, {0, 0}}},
     100,
     1,
     1,
     1100.0 * 1100 - 4 * 50 * 50 + kDisc - 900.0 * 900},
    // An acute join: the round join covers no more than the two pieces' capsules.
    {"acute join", {{{0, 0}, {1000, 100}, {0, 200}}}, 100, 1, 0, 0},
};

class Pen : public testing::TestWithParam<PenCase> {};

TEST_P(Pen, CoversWhatTheTruePenCoversInContoursThatDoNotOverlap) {
  const PenCase& c = GetParam();
  const std::vector<Contour> outline = formats::stroke_outline(c.paths, c.width);
  size_t outer = 0, holes = 0;
  double area = 0;
  for (const Contour& contour : outline) {
    ASSERT_GE(contour.size(), 3u);
    const double a = signed_area(contour);
    EXPECT_NE(a, 0);
    (a < 0 ? outer : holes) += 1;
    area -= a;  // clockwise outer contours count positive, holes negative
  }
  EXPECT_EQ(outer, c.outer);
  EXPECT_EQ(holes, c.holes);
  if (c.area > 0) {
    // Chords stand for the arcs, inside them: a disc loses up to 1 % of its area.
    EXPECT_NEAR(area, c.area, c.area * 0.012) << c.name;
  }
}

INSTANTIATE_TEST_SUITE_P(Shapes, Pen, testing::ValuesIn(kPens),
                         [](const testing::TestParamInfo<PenCase>& p) {
                           std::string n = p.param.name;
                           for (char& ch : n)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return n;
                         });

// How far P lies from the true edge of the pen's shape: its distance to the nearest line, less
// the half-width.
double off_the_edge(const std::vector<PenPath>& paths, double r, const formats::OutlinePoint& p) {
  double d = INFINITY;
  for (const PenPath& path : paths)
    for (size_t k = 0; k < path.size(); ++k) {
      const PenPoint a = path[k], b = path[k + 1 < path.size() ? k + 1 : k];
      const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
      const double t =
          len2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len2, 0.0, 1.0) : 0;
      d = std::min(d, std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy)));
    }
  return std::fabs(d - r);
}

// The grid's outline of each shape: the same contours and area as the true pen, every corner
// within the bound of the true edge.
TEST_P(Pen, OnTheGridCoversTheSameWithinTheBound) {
  const PenCase& c = GetParam();
  const auto made = formats::grid_outline(c.paths, c.width);
  ASSERT_TRUE(made.ok()) << made.error().text();
  size_t outer = 0, holes = 0;
  double area = 0, worst = 0;
  for (const Contour& contour : made.value()) {
    const double a = signed_area(contour);
    (a < 0 ? outer : holes) += 1;
    area -= a;
    for (const auto& p : contour) worst = std::max(worst, off_the_edge(c.paths, c.width / 2, p));
  }
  EXPECT_EQ(outer, c.outer) << c.name;
  EXPECT_EQ(holes, c.holes) << c.name;
  EXPECT_LE(worst, 1 + 0.02 * c.width / 2) << c.name;
  if (c.area > 0) {
    EXPECT_NEAR(area, c.area, c.area * 0.02) << c.name;
  }
}

// Lines that touch only at a corner of the grid give contours that touch there and do not cross.
TEST(Grid, DiagonalNeighboursStayApart) {
  // Two dots whose cells meet at one corner: with a pen 1 unit wide each is one cell.
  const auto made = formats::grid_outline({{{0.5, 0.5}}, {{1.5, 1.5}}}, 1.0);
  ASSERT_TRUE(made.ok());
  ASSERT_EQ(made.value().size(), 2u);
  for (const Contour& c : made.value()) {
    EXPECT_EQ(c.size(), 4u);
    EXPECT_EQ(signed_area(c), -1);  // a clockwise unit cell each
  }
}

// Random long lines: a few are united exactly; thousands, whose pairs cross too often for that,
// on the grid, within the same bound; too many points for a glyph is an error, not a glyph.
TEST(Grid, TakesOverWhereTheExactUnionWouldCostTooMuch) {
  uint32_t seed = 7;
  auto coordinate = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return static_cast<double>((seed >> 16) % 2000);
  };
  auto lines = [&](size_t n) {
    std::vector<PenPath> paths(1);
    for (size_t k = 0; k < n; ++k) paths[0].push_back({coordinate(), coordinate()});
    return paths;
  };
  const auto few = formats::bounded_stroke_outline(lines(50), 17);
  ASSERT_TRUE(few.ok());
  EXPECT_EQ(few.value().grid, 0);
  const std::vector<PenPath> many = lines(3000);
  const auto dense = formats::bounded_stroke_outline(many, 17);
  ASSERT_TRUE(dense.ok()) << dense.error().text();
  EXPECT_EQ(dense.value().grid, 1);
  ASSERT_FALSE(dense.value().contours.empty());
  double worst = 0;
  for (size_t k = 0; k < dense.value().contours.size(); k += 7)
    for (const auto& p : dense.value().contours[k])
      worst = std::max(worst, off_the_edge(many, 8.5, p));
  EXPECT_LE(worst, 1 + 0.02 * 8.5);
  const auto thin = formats::bounded_stroke_outline(lines(3000), 0.5);
  ASSERT_FALSE(thin.ok());
  EXPECT_NE(thin.error().text().find("more than a TrueType glyph holds"), std::string::npos);
}

// Glyphs that each start a few lines further into one long walk of random lines, outlined one
// after another: each comes out as it does alone, on the finest grid or, where its staircase has
// too many points, on a coarser one kept beside it (no exact union allowed here), the longer
// glyphs back on the finest where their lines fill the holes.
TEST(GridSequence, EachGlyphAsAloneOnTheFinestOrACoarserGrid) {
  uint32_t seed = 7;
  auto coordinate = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return static_cast<double>((seed >> 16) % 1000);
  };
  PenPath walk;
  for (size_t k = 0; k < 900; ++k) walk.push_back({coordinate(), coordinate()});
  formats::OutlineBounds bounds;
  bounds.exact_work = 0;
  std::set<int32_t> grids;
  for (const double pen : {4.0, 6.95}) {
    formats::GridSequence sequence(pen, 0, 1000, bounds);
    for (std::ptrdiff_t k = 0; k < 12; ++k) {
      const std::vector<PenPath> glyph = {PenPath(walk.begin() + 20 * (12 - k), walk.end())};
      const auto made = sequence.next(glyph);
      formats::OutlineBounds none = bounds;
      const auto alone = formats::bounded_stroke_outline(glyph, pen, none);
      ASSERT_EQ(made.ok(), alone.ok()) << pen << " " << k;
      if (!made.ok()) continue;
      EXPECT_EQ(made.value().grid, alone.value().grid) << pen << " " << k;
      EXPECT_EQ(made.value().contours, alone.value().contours) << pen << " " << k;
      grids.insert(made.value().grid);
    }
  }
  // The finest grid, and the coarser ones two levels up, kept as the lines came and went.
  EXPECT_EQ(grids, (std::set<int32_t>{1, 2, 4}));
}

TEST(Pen, DrawsNothingWithoutPathsOrWidth) {
  EXPECT_TRUE(formats::stroke_outline({}, 100).empty());
  EXPECT_TRUE(formats::stroke_outline({{{0, 0}, {100, 0}}}, 0).empty());
}

TEST(Pen, DiscsAreRoundEnoughForTheBoundAtEverySize) {
  // Every point of a disc lies within 1 unit + 2 % of the half-width of the true circle.
  for (const double width : {2.0, 10.0, 31.0, 100.0, 1000.0, 8000.0}) {
    const auto outline = formats::stroke_outline({{{0, 0}, {0, 0}}}, width);
    ASSERT_EQ(outline.size(), 1u) << width;
    const double r = width / 2;
    for (const auto& p : outline[0])
      EXPECT_LE(std::fabs(std::hypot(p.x, p.y) - r), 1 + 0.02 * r) << width;
    // and the middle of every side, which lies inside the circle
    for (size_t k = 0; k < outline[0].size(); ++k) {
      const auto& p = outline[0][k];
      const auto& q = outline[0][(k + 1) % outline[0].size()];
      EXPECT_LE(r - std::hypot((p.x + q.x) / 2.0, (p.y + q.y) / 2.0), 1 + 0.02 * r) << width;
    }
  }
}

TEST(StyleClass, WeightAndItalicFromTheStyleWords) {
  const std::pair<const char*, formats::StyleClass> kStyles[] = {
      {"Regular", {400, false}},      {"Bold", {700, false}},      {"Bold Italic", {700, true}},
      {"SemiBold", {600, false}},     {"Semi Bold", {600, false}}, {"ExtraLight", {200, false}},
      {"Light Oblique", {300, true}}, {"Black", {900, false}},     {"Thin", {100, false}},
      {"Wide", {400, false}},         {"italic", {400, true}},
  };
  for (const auto& [style, want] : kStyles) {
    const formats::StyleClass got = formats::style_class(style);
    EXPECT_EQ(got.weight_class, want.weight_class) << style;
    EXPECT_EQ(got.italic, want.italic) << style;
  }
}

TEST(FontNames, FourStylesToAFamilyAndTheRestInTheFamilyName) {
  struct Case {
    const char* style;
    const char* family;
    const char* subfamily;
    bool bold, typographic;
  };
  const Case kCases[] = {
      {"Regular", "F", "Regular", false, false},
      {"Bold", "F", "Bold", true, false},
      {"Italic", "F", "Italic", false, false},
      {"Bold Italic", "F", "Bold Italic", true, false},
      {"Oblique", "F", "Italic", false, true},
      {"Bold Oblique", "F", "Bold Italic", true, true},
      {"Light", "F Light", "Regular", false, true},
      {"Heavy Oblique", "F Heavy", "Italic", false, true},
      {"Semi Bold Italic", "F Semi Bold", "Italic", false, true},
  };
  for (const Case& c : kCases) {
    const formats::FontNames n = formats::font_names("F", c.style);
    EXPECT_EQ(n.family, c.family) << c.style;
    EXPECT_EQ(n.subfamily, c.subfamily) << c.style;
    EXPECT_EQ(n.bold, c.bold) << c.style;
    EXPECT_EQ(n.typographic, c.typographic) << c.style;
  }
}

}  // namespace
