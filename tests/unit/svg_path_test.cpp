// The SVG path data parser: every command, absolute and relative, the number formats of the
// grammar, malformed data, curves and arcs flattened within the tolerance, and the exact extent
// of a curve found without flattening it.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "formats/svg_path.h"

namespace {

using formats::extreme_points;
using formats::parse_path_data;

using formats::parse_path;
using formats::PathPoint;
using formats::Subpath;

struct PathCase {
  const char* name;
  const char* d;
  std::vector<Subpath> expected;
};

const PathCase kPaths[] = {
    {"move_line", "M 1 2 L 3 4", {{{1, 2}, {3, 4}}}},
    {"relative", "m 1 2 l 3 4 l -1 -1", {{{1, 2}, {4, 6}, {3, 5}}}},
    {"repeated_after_move", "M0,0 10,0 10,10", {{{0, 0}, {10, 0}, {10, 10}}}},
    {"repeated_after_relative_move", "m1 1 2 0 0 2", {{{1, 1}, {3, 1}, {3, 3}}}},
    {"repeated_line", "M0 0L1 1 2 2 3 3", {{{0, 0}, {1, 1}, {2, 2}, {3, 3}}}},
    {"horizontal_vertical", "M1 1 H5 V7 h-2 v-3", {{{1, 1}, {5, 1}, {5, 7}, {3, 7}, {3, 4}}}},
    {"close", "M0 0 L4 0 L4 4 Z", {{{0, 0}, {4, 0}, {4, 4}, {0, 0}}}},
    {"close_then_relative", "M1 1 L3 1 z l0 2", {{{1, 1}, {3, 1}, {1, 1}, {1, 3}}}},
    {"two_subpaths", "M0 0 L1 0 M5 5 L6 6", {{{0, 0}, {1, 0}}, {{5, 5}, {6, 6}}}},
    {"exponent", "M1e2 -1E1 L2.5e+1,1e-1", {{{100, -10}, {25, 0.1}}}},
    {"leading_point", "M-.5.5 L.25-.75", {{{-0.5, 0.5}, {0.25, -0.75}}}},
    {"sign_separates", "M1-2L-3-4", {{{1, -2}, {-3, -4}}}},
    {"no_space_before_command", "M0,0L10,0l0,10", {{{0, 0}, {10, 0}, {10, 10}}}},
    {"plus_sign", "M+1 +2", {{{1, 2}}}},
    // Straight curves stay straight whatever their pieces: one piece each.
    {"straight_cubic", "M0 0 C1 0 2 0 3 0", {{{0, 0}, {3, 0}}}},
    {"straight_quadratic", "M0 0 Q1 1 2 2", {{{0, 0}, {2, 2}}}},
    // The reflected control point keeps these straight and evenly paced too.
    {"straight_smooth", "M0 0 C1 1 2 2 3 3 S 5 5 6 6", {{{0, 0}, {3, 3}, {6, 6}}}},
    {"straight_t", "M0 0 Q1 0 2 0 T4 0", {{{0, 0}, {2, 0}, {4, 0}}}},
};

void PrintTo(const PathCase& c, std::ostream* os) {
  *os << c.name;
}

class PathData : public testing::TestWithParam<PathCase> {};

TEST_P(PathData, GivesTheExpectedPoints) {
  const auto r = parse_path(GetParam().d, 0.25);
  ASSERT_TRUE(r.ok()) << r.error().text();
  ASSERT_EQ(r.value().size(), GetParam().expected.size());
  for (size_t k = 0; k < r.value().size(); ++k) {
    ASSERT_EQ(r.value()[k].size(), GetParam().expected[k].size()) << "subpath " << k;
    for (size_t j = 0; j < r.value()[k].size(); ++j) {
      EXPECT_NEAR(r.value()[k][j].x, GetParam().expected[k][j].x, 1e-9) << k << "/" << j;
      EXPECT_NEAR(r.value()[k][j].y, GetParam().expected[k][j].y, 1e-9) << k << "/" << j;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Grammar, PathData, testing::ValuesIn(kPaths),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PathData, MalformedDataSaysWhatAndWhere) {
  const std::pair<const char*, const char*> cases[] = {
      {"L 1 1", "a path must begin with a move-to at character 2"},
      {"M 1", "command 'M' needs 2 numbers at character 4"},
      {"M 1 1 L 2", "command 'L' needs 2 numbers at character 10"},
      {"M 1 1 X 2 2", "unknown path command 'X' at character 8"},
      {"M 1 1 A 1 1 0 2 0 2 2", "command 'A' needs 7 numbers (the flags 0 or 1) at character 15"},
      {"M 1 1 A 1 1 0 0 0 2", "command 'A' needs 7 numbers (the flags 0 or 1) at character 20"},
      // Sums that overflow are refused where they overflow, not cast later.
      {"m 1e308 0 m 1e308 0 q 0 0 0 0",
       "a position lies beyond the range of numbers at character 20"},
      {"M 0 0 l 1e308 0 1e308 0", "a position lies beyond the range of numbers at character 24"},
      {"M1e308 0 A1.7e308 1.7e308 0 1 0 1e308 1",
       "the arc reaches beyond the range of numbers at character 40"},
      {"M -1e308 0 C 1e308 0 1e308 0 -1e308 0 S 0 0 0 0",
       "a position lies beyond the range of numbers at character 48"},
      {"M 1 1 C 1 2 3", "command 'C' needs 6 numbers at character 14"},
      {"M 1 1 L 2 .", "command 'L' needs 2 numbers at character 11"},
      {"M 1e999 0", "the number 1e999 lies beyond the range of numbers at character 3"},
  };
  for (const auto& [d, message] : cases) {
    const auto r = parse_path(d, 0.25);
    ASSERT_FALSE(r.ok()) << d;
    EXPECT_EQ(r.error().text(), message) << d;
  }
}

double distance_to_polyline(PathPoint p, const Subpath& line) {
  double best = INFINITY;
  for (size_t k = 1; k < line.size(); ++k) {
    const PathPoint a = line[k - 1], b = line[k];
    const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
    const double t =
        len2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len2, 0.0, 1.0) : 0;
    best = std::min(best, std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy)));
  }
  return best;
}

TEST(PathData, CurvesStayWithinTheToleranceOfTheTrueCurve) {
  for (const double tol : {0.25, 0.01}) {
    const auto cubic = parse_path("M0 0 C0 40 60 40 60 0", tol);
    const auto quad = parse_path("M0 0 Q30 50 60 0", tol);
    ASSERT_TRUE(cubic.ok() && quad.ok());
    for (int k = 0; k <= 1000; ++k) {
      const double t = k / 1000.0, u = 1 - t;
      const PathPoint c{3 * u * u * t * 0 + 3 * u * t * t * 60 + t * t * t * 60,
                        3 * u * u * t * 40 + 3 * u * t * t * 40};
      EXPECT_LE(distance_to_polyline(c, cubic.value()[0]), tol) << t;
      const PathPoint q{2 * u * t * 30 + t * t * 60, 2 * u * t * 50};
      EXPECT_LE(distance_to_polyline(q, quad.value()[0]), tol) << t;
    }
    // Every point made lies on the curve, so the ends are exact.
    EXPECT_EQ(cubic.value()[0].back(), (PathPoint{60, 0}));
    EXPECT_GT(cubic.value()[0].size(), tol < 0.1 ? 40u : 8u) << "a finer tolerance, more pieces";
  }
}

TEST(PathData, SmoothCurvesReflectTheLastControlPoint) {
  // S after C mirrors the second control point: this S is the C's mirror image, ending at 120.
  const auto r = parse_path("M0 0 C0 40 60 40 60 0 S120 -40 120 0", 0.001);
  ASSERT_TRUE(r.ok());
  double lowest = 0;
  for (const auto& p : r.value()[0]) lowest = std::min(lowest, p.y);
  EXPECT_NEAR(lowest, -30, 0.01);  // the mirrored bulge reaches as far down as the first goes up
  EXPECT_EQ(r.value()[0].back(), (PathPoint{120, 0}));
}

// Arcs, each checked against its circle or ellipse: every point made lies on it, every chord's
// middle within the tolerance of it, and it passes where the flags send it.
TEST(PathData, ArcsFollowTheirEllipseAndFlags) {
  const struct {
    const char* d;
    PathPoint centre;
    double rx, ry;         // along x and y (rotations of 90 degrees only)
    PathPoint passes;      // a point the arc goes through
    PathPoint not_passes;  // one the other arc of the same ends would
  } cases[] = {
      // Sweep 1 runs the way of rising angle: from (0,0) round (10,-10) to (20,0).
      {"M0 0 A10 10 0 0 1 20 0", {10, 0}, 10, 10, {10, -10}, {10, 10}},
      {"M0 0 A10 10 0 0 0 20 0", {10, 0}, 10, 10, {10, 10}, {10, -10}},
      // Radii too small to reach are scaled up until they do: the same half circle.
      {"M0 0 A1 1 0 0 1 20 0", {10, 0}, 10, 10, {10, -10}, {10, 10}},
      // Relative, with the flags and the next number written together.
      {"M0 0 a10 10 0 0120 0", {10, 0}, 10, 10, {10, -10}, {10, 10}},
      // The large arc of a circle through (0,0) and (10,10): three quarters of it.
      {"M0 0 A10 10 0 1 1 10 10", {10, 0}, 10, 10, {20, 0}, {0, 10}},
      // An ellipse turned a quarter: its x axis (20) along y.
      {"M0 0 A20 10 90 0 1 0 40", {0, 20}, 10, 20, {10, 20}, {-10, 20}},
  };
  for (const auto& c : cases) {
    const auto r = parse_path(c.d, 0.05);
    ASSERT_TRUE(r.ok()) << c.d << ": " << r.error().text();
    ASSERT_EQ(r.value().size(), 1u) << c.d;
    const Subpath& line = r.value()[0];
    auto off = [&](PathPoint p) {  // how far a point lies from the ellipse, roughly, in units
      const double u = (p.x - c.centre.x) / c.rx, v = (p.y - c.centre.y) / c.ry;
      return std::abs(std::hypot(u, v) - 1) * std::min(c.rx, c.ry);
    };
    for (size_t k = 0; k < line.size(); ++k) {
      EXPECT_LT(off(line[k]), 1e-9) << c.d << " point " << k;
      if (k > 0) {
        const PathPoint mid{(line[k - 1].x + line[k].x) / 2, (line[k - 1].y + line[k].y) / 2};
        EXPECT_LE(off(mid), 0.05 + 1e-9) << c.d << " chord " << k;
      }
    }
    EXPECT_LT(distance_to_polyline(c.passes, line), 0.05) << c.d;
    EXPECT_GT(distance_to_polyline(c.not_passes, line), 1) << c.d;
    EXPECT_EQ(line.back(), parse_path_data(c.d).value()[0].end()) << "ends exactly: " << c.d;
  }
  // A zero radius is a line; an arc to where it starts is nothing.
  EXPECT_EQ(parse_path("M0 0 A0 5 0 0 1 20 0", 0.25).value(),
            (std::vector<Subpath>{{{0, 0}, {20, 0}}}));
  EXPECT_EQ(parse_path("M5 5 A3 3 0 0 1 5 5", 0.25).value(), (std::vector<Subpath>{{{5, 5}}}));
}

// The extent of curves and arcs from their derivatives: exact, whatever their control points.
TEST(PathData, ExtremePointsBoundTheCurveExactly) {
  const struct {
    const char* d;
    double x0, y0, x1, y1;
  } cases[] = {
      {"M0 0 C0 40 60 40 60 0", 0, 0, 60, 30},
      {"M0 0 Q30 50 60 0", 0, 0, 60, 25},
      {"M0 0 C-30 10 90 10 60 0", -4.856850115, 0, 64.856850115, 7.5},
      {"M0 0 A10 10 0 1 1 10 10", 0, -10, 20, 10},
      // An ellipse turned by 30 degrees (the values from the conversion SVG documents, done apart).
      {"M0 0 A20 10 30 1 1 0 30", 0, 0, 24.375, 32.8863600266},
      // Control points far away bound nothing: the curve's turn does.
      {"M 0 0 q 9e9 0 0 0", 0, 0, 4.5e9, 0},
  };
  for (const auto& c : cases) {
    const auto data = parse_path_data(c.d);
    ASSERT_TRUE(data.ok()) << c.d;
    std::vector<PathPoint> pts{data.value()[0].start};
    for (const auto& s : data.value()[0].segments) extreme_points(s, pts);
    double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    for (const PathPoint& p : pts) {
      x0 = std::min(x0, p.x), y0 = std::min(y0, p.y);
      x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
    }
    // The finely flattened curve agrees.
    double fx0 = INFINITY, fy0 = INFINITY, fx1 = -INFINITY, fy1 = -INFINITY;
    for (const PathPoint& p : formats::flatten(data.value()[0], 1e-4 * (1 + x1 - x0))) {
      fx0 = std::min(fx0, p.x), fy0 = std::min(fy0, p.y);
      fx1 = std::max(fx1, p.x), fy1 = std::max(fy1, p.y);
    }
    const double eps = 1e-3 * (1 + x1 - x0);
    EXPECT_NEAR(x0, fx0, eps) << c.d;
    EXPECT_NEAR(x1, fx1, eps) << c.d;
    EXPECT_NEAR(y0, fy0, eps) << c.d;
    EXPECT_NEAR(y1, fy1, eps) << c.d;
    EXPECT_NEAR(x0, c.x0, 1e-6 * (1 + std::abs(c.x0))) << c.d;
    EXPECT_NEAR(x1, c.x1, 1e-6 * (1 + std::abs(c.x1))) << c.d;
    EXPECT_NEAR(y0, c.y0, 1e-6) << c.d;
    EXPECT_NEAR(y1, c.y1, 1e-6) << c.d;
  }
}

// Far control points cannot make a path of gigabytes: the points are counted before any is made.
TEST(PathData, APathOfTooManyPointsIsRefusedBeforeFlattening) {
  std::string d = "M 0 0 q";
  for (int k = 0; k < 300; ++k) d += " 9e9 0 0 0";
  const auto r = parse_path(d, 0.25);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().text(), "the path makes more than 1048576 points at this tolerance");
}

}  // namespace
