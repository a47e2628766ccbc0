// The SVG path data parser: every command, absolute and relative, the number formats of the
// grammar, malformed data, and curves flattened within the tolerance.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "formats/svg_path.h"

namespace {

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
  ASSERT_TRUE(r.ok()) << r.error;
  ASSERT_EQ(r.subpaths.size(), GetParam().expected.size());
  for (size_t k = 0; k < r.subpaths.size(); ++k) {
    ASSERT_EQ(r.subpaths[k].size(), GetParam().expected[k].size()) << "subpath " << k;
    for (size_t j = 0; j < r.subpaths[k].size(); ++j) {
      EXPECT_NEAR(r.subpaths[k][j].x, GetParam().expected[k][j].x, 1e-9) << k << "/" << j;
      EXPECT_NEAR(r.subpaths[k][j].y, GetParam().expected[k][j].y, 1e-9) << k << "/" << j;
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
      {"M 1 1 A 1 1 0 0 0 2 2", "unknown path command 'A' at character 8"},
      {"M 1 1 C 1 2 3", "command 'C' needs 6 numbers at character 14"},
      {"M 1 1 L 2 .", "command 'L' needs 2 numbers at character 11"},
      {"M 1e999 0", "command 'M' needs 2 numbers at character 3"},
  };
  for (const auto& [d, message] : cases) {
    const auto r = parse_path(d, 0.25);
    EXPECT_EQ(r.error, message) << d;
    EXPECT_TRUE(r.subpaths.empty());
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
      EXPECT_LE(distance_to_polyline(c, cubic.subpaths[0]), tol) << t;
      const PathPoint q{2 * u * t * 30 + t * t * 60, 2 * u * t * 50};
      EXPECT_LE(distance_to_polyline(q, quad.subpaths[0]), tol) << t;
    }
    // Every point made lies on the curve, so the ends are exact.
    EXPECT_EQ(cubic.subpaths[0].back(), (PathPoint{60, 0}));
    EXPECT_GT(cubic.subpaths[0].size(), tol < 0.1 ? 40u : 8u) << "a finer tolerance, more pieces";
  }
}

TEST(PathData, SmoothCurvesReflectTheLastControlPoint) {
  // S after C mirrors the second control point: this S is the C's mirror image, ending at 120.
  const auto r = parse_path("M0 0 C0 40 60 40 60 0 S120 -40 120 0", 0.001);
  ASSERT_TRUE(r.ok());
  double lowest = 0;
  for (const auto& p : r.subpaths[0]) lowest = std::min(lowest, p.y);
  EXPECT_NEAR(lowest, -30, 0.01);  // the mirrored bulge reaches as far down as the first goes up
  EXPECT_EQ(r.subpaths[0].back(), (PathPoint{120, 0}));
}

}  // namespace
