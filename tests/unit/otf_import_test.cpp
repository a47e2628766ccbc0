// The importer's own part of reading outline fonts: contours that retrace themselves, and the
// centre lines of filled shapes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "formats/centre_line.h"
#include "formats/otf_import.h"

namespace {

using formats::Contour;
using formats::PathPoint;

// ---- retraced contours -----------------------------------------------------------------------

struct RetraceCase {
  const char* what;
  // The contour is closed implicitly: its last point joins the first, which is not repeated.
  std::vector<PathPoint> contour;
  std::vector<bool> on;           // empty: every point on the curve
  std::vector<PathPoint> stroke;  // empty: not retraced
};

using formats::PointKind;

// A contour of these points, on the curve where `on` says (every one when it is empty), the
// others quadratic control points.
formats::OutlineContour contour(const std::vector<PathPoint>& points, std::vector<bool> on = {}) {
  // An empty `on` becomes one true flag per point. A list given by the caller must have as many
  // flags as there are points, because the kinds are made from the flags alone and would otherwise
  // not pair up with the points.
  if (on.empty()) on.assign(points.size(), true);
  formats::OutlineContour c{points, {}};
  for (const bool b : on) c.kinds.push_back(b ? PointKind::On : PointKind::Quadratic);
  return c;
}

// The cases fix how far twins may lie apart when the second argument is 1. The twin of (10, 0) may
// be (11, 1), one unit off on each axis and so 1.41 in a straight line, but not (12, 0). The
// stroke keeps (10, 0) itself, not a mean of the two. Starting in the middle shows that the ends
// of the stroke must be found, not taken to be at the first point.
TEST(Retraced, TellsStrokesFromAreas) {
  const std::vector<RetraceCase> cases = {
      {"a line out and back", {{0, 0}, {10, 0}, {20, 5}, {10, 0}}, {}, {{0, 0}, {10, 0}, {20, 5}}},
      {"started in the middle",
       {{10, 0}, {20, 5}, {10, 0}, {0, 0}},
       {},
       {{0, 0}, {10, 0}, {20, 5}}},
      {"a dot: two points a unit apart", {{5, 5}, {6, 5}}, {}, {{5, 5}, {6, 5}}},
      {"twins a unit off", {{0, 0}, {10, 0}, {20, 5}, {11, 1}}, {}, {{0, 0}, {10, 0}, {20, 5}}},
      {"twins two units off", {{0, 0}, {10, 0}, {20, 5}, {12, 0}}, {}, {}},
      {"a triangle", {{0, 0}, {10, 0}, {5, 8}}, {}, {}},
      {"a square", {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {}, {}},
      {"a curve out and back",
       {{0, 0}, {5, 10}, {10, 0}, {5, 10}},
       {true, false, true, false},
       {{0, 0}, {5, 10}, {10, 0}}},
      {"a control point against an on-curve twin",
       {{0, 0}, {5, 10}, {10, 0}, {5, 10}},
       {true, false, true, true},
       {}},
      {"one point", {{3, 3}}, {}, {}},
  };
  for (const RetraceCase& c : cases) {
    const formats::OutlineContour t = formats::retraced(contour(c.contour, c.on), 1);
    // Either way along the stroke will do.
    std::vector<PathPoint> back(t.points.rbegin(), t.points.rend());
    // A contour that is not retraced must come back with no points, so an empty stroke matches
    // only an empty result. The kinds of the returned points are not compared.
    EXPECT_TRUE(t.points == c.stroke || back == c.stroke) << c.what;
  }
}

// Control points out of the order the formats give them name the contour; a single-stroke glyph
// with a contour that encloses an area names that one.
TEST(GlyphStrokes, NamesTheContourAtFault) {
  const formats::OutlineContour square = contour({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  const formats::OutlineContour line = contour({{0, 0}, {10, 0}});
  // One cubic control point between two on-curve points: a cubic segment needs two.
  formats::OutlineContour lone_cubic = square;
  lone_cubic.kinds[1] = PointKind::Cubic;
  formats::OutlineContour mixed = square;
  mixed.kinds[1] = PointKind::Quadratic;
  mixed.kinds[2] = PointKind::Cubic;
  // Four points but only three kinds.
  formats::OutlineContour unpaired = square;
  unpaired.kinds.pop_back();
  struct Case {
    std::vector<formats::OutlineContour> contours;
    formats::OtfStrokes how;
    // Contours are counted from 1. The text is empty when the fault belongs to the glyph as a
    // whole, as in the last case.
    const char* where;
    const char* message;
  };
  using formats::OtfStrokes;
  // A sound contour stands before the faulty one in the cases that expect "contour 2", so the
  // number has to come from the contour at fault. The two-point line passes as a single stroke,
  // yet encloses no area for a centre line.
  const std::vector<Case> cases = {
      {{square, lone_cubic}, OtfStrokes::Outline, "contour 2", "not one of a pair"},
      {{mixed}, OtfStrokes::Outline, "contour 1", "followed by a cubic one"},
      {{square, unpaired}, OtfStrokes::CentreLine, "contour 2", "do not pair up"},
      {{line, square}, OtfStrokes::SingleStroke, "contour 2", "does not go back along itself"},
      {{line}, OtfStrokes::CentreLine, "", "encloses no area"},
  };
  for (const Case& c : cases) {
    const auto r = formats::glyph_strokes(c.contours, c.how, 0.5);
    ASSERT_FALSE(r.ok()) << c.message;
    // The place must match exactly, the message only has to contain the expected words.
    EXPECT_EQ(r.error().where, c.where) << c.message;
    EXPECT_NE(r.error().message.find(c.message), std::string::npos) << r.error().message;
  }
  // Two quadratic control points in a row have an on-curve point between them.
  const auto r = formats::glyph_strokes(
      {contour({{0, 0}, {10, 10}, {20, 10}, {30, 0}}, {true, false, false, true})},
      OtfStrokes::Outline, 0.5);
  ASSERT_TRUE(r.ok()) << r.error().text();
  ASSERT_EQ(r->size(), 1u);
  ASSERT_EQ(r.value()[0].segments.size(), 3u);  // two quadratics and the closing line
  // The implied point is the midpoint of the two control points: (10, 10) and (20, 10) give (15,
  // 10), where the first quadratic ends and the second begins.
  EXPECT_EQ(r.value()[0].segments[0].to, (PathPoint{15, 10}));
}

// ---- centre lines ----------------------------------------------------------------------------

Contour rectangle(double x0, double y0, double x1, double y1) {
  // Counterclockwise with Y upward, as long as x0 < x1 and y0 < y1.
  return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

// A polygon of 96 corners on the circle. Its sides cut inside the arc by at most r * (1 - cos(pi /
// 96)), about 0.054 for a radius of 100, well within the tolerances below.
Contour circle(double cx, double cy, double r, bool clockwise = false) {
  Contour c;
  for (int k = 0; k < 96; ++k) {
    const double a = (clockwise ? -1 : 1) * 2 * std::numbers::pi * k / 96;
    c.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
  }
  return c;
}

// The distance from p to the nearest point of an open polyline. A run of fewer than two points has
// no pieces and gives 1e9, which fails a nearness check.
double distance_to(const std::vector<PathPoint>& run, PathPoint p) {
  double best = 1e9;
  for (size_t k = 1; k < run.size(); ++k) {
    const PathPoint a = run[k - 1], b = run[k];
    const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
    // The position of the nearest point along the piece, held to its ends. From (0, 0) to (10, 0)
    // with p at (13, 4), 1.3 becomes 1 and the distance is 5. A piece of zero length takes 0,
    // which avoids dividing by zero.
    const double t =
        len2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len2, 0.0, 1.0) : 0;
    best = std::min(best, std::hypot(a.x + t * dx - p.x, a.y + t * dy - p.y));
  }
  return best;
}

TEST(CentreLines, AStemIsOneRunDownItsMiddleStoppingHalfAWidthFromItsEnds) {
  const auto r = formats::centre_lines({rectangle(0, 0, 20, 200)}, 0.01);
  ASSERT_TRUE(r.ok()) << r.error().text();
  ASSERT_EQ(r->runs.size(), 1u);  // the four corners' branches are pruned
  const std::vector<PathPoint>& run = r->runs[0];
  for (const PathPoint& p : run) EXPECT_NEAR(p.x, 10, 0.05);
  // A run may go up or down the stem, so its ends are sorted before they are compared.
  const double lo = std::min(run.front().y, run.back().y);
  const double hi = std::max(run.front().y, run.back().y);
  EXPECT_NEAR(lo, 10, 0.5);
  EXPECT_NEAR(hi, 190, 0.5);
  // This is the full width of the stem, not the half-width by which the run stops short.
  EXPECT_NEAR(r->width, 20, 0.1);
}

TEST(CentreLines, ARingIsOneClosedRunHalfwayBetweenItsSides) {
  // The inner circle goes the other way round so that it cuts a hole. The middle of the band lies
  // at (100 + 80) / 2 = 90.
  const auto r = formats::centre_lines({circle(0, 0, 100), circle(0, 0, 80, true)}, 0.01);
  ASSERT_TRUE(r.ok()) << r.error().text();
  ASSERT_EQ(r->runs.size(), 1u);
  const std::vector<PathPoint>& run = r->runs[0];
  // A closed run repeats its first point as its last.
  EXPECT_NEAR(std::hypot(run.front().x - run.back().x, run.front().y - run.back().y), 0, 1e-6);
  for (const PathPoint& p : run) EXPECT_NEAR(std::hypot(p.x, p.y), 90, 0.5);
}

TEST(CentreLines, CrossingBarsAreTwoStraightRunsAndOverlapsAreOneShape) {
  // A plus of two overlapping rectangles, filled as one: each bar goes straight on at the
  // crossing rather than turning into the other.
  const auto r =
      formats::centre_lines({rectangle(0, 90, 200, 110), rectangle(90, 0, 110, 200)}, 0.01);
  ASSERT_TRUE(r.ok()) << r.error().text();
  ASSERT_EQ(r->runs.size(), 2u);
  for (const auto& run : r->runs) {
    // The runs may come in either order, so each is told by its ends: those of the horizontal bar
    // share a height, those of the vertical one lie far apart.
    const bool across = std::abs(run.front().y - run.back().y) < 1;
    for (const PathPoint& p : run) EXPECT_NEAR(across ? p.y : p.x, 100, 0.5);
    // Lying on the bar's axis is not enough, since half a bar would too. Each run must also pass
    // through the crossing.
    EXPECT_NEAR(distance_to(run, {100, 100}), 0, 0.5);
  }
}

// The stem reaches y = 190, inside the bar from 180 to 200, so the two overlap and form one shape.
// The bar stays one run and the stem is the other.
TEST(CentreLines, AT_IsTwoRunsAndARoundDotIsADot) {
  const auto t =
      formats::centre_lines({rectangle(0, 180, 200, 200), rectangle(90, 0, 110, 190)}, 0.01);
  ASSERT_TRUE(t.ok()) << t.error().text();
  EXPECT_EQ(t->runs.size(), 2u);
  const auto dot = formats::centre_lines({circle(50, 50, 10)}, 0.01);
  ASSERT_TRUE(dot.ok()) << dot.error().text();
  ASSERT_EQ(dot->runs.size(), 1u);
  const std::vector<PathPoint>& run = dot->runs[0];
  // A disc's centre line shrinks to its centre, but a run is still returned, with both ends close
  // to that point.
  EXPECT_LT(std::hypot(run.front().x - 50, run.front().y - 50), 2);
  EXPECT_LT(std::hypot(run.back().x - 50, run.back().y - 50), 2);
}

TEST(CentreLines, RefusesWhatEnclosesNothingOrIsTooBig) {
  // The last contour has one point too many and also encloses no area, so the expected message
  // requires the count to be checked before the area.
  const std::vector<std::pair<std::vector<Contour>, const char*>> cases = {
      {{}, "encloses no area"},
      {{{{0, 0}, {10, 0}, {20, 0}}}, "encloses no area"},           // a flat contour
      {{{{0, 0}, {10, 0}, {20, 5}, {10, 0}}}, "encloses no area"},  // a stroke out and back
      {{rectangle(0, 0, 1e9, 10)}, "too far out"},
      {{Contour(formats::kMaxCentreLinePoints + 1, PathPoint{1, 1})}, "points, more than"},
  };
  for (const auto& [outline, why] : cases) {
    const auto r = formats::centre_lines(outline, 0.01);
    // The assertion stops the test here, because there is an error to read only when the call has
    // failed.
    ASSERT_FALSE(r.ok()) << why;
    EXPECT_NE(r.error().message.find(why), std::string::npos) << r.error().message;
  }
}

}  // namespace
