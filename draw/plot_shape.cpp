/*
 * Turns pen strokes into new ones point by point: bent round a circle or along a path, mirrored,
 * turned or repeated in a grid. The input stays as it is; each run is rebuilt in a reused buffer
 * and added to a new Runs in its order. The two bends also divide segments, since a straight
 * stroke becomes a curve there, while the others only move the points. The Frame that mirrored and
 * copies work by can come from extent_of.
 */
#include "draw/plot_shape.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace draw {

namespace {

constexpr double kRadian = std::numbers::pi / 180;

// The point of the layout's (x, y) on the circle.
Vec2 on_circle(Vec2 p, const CircleText& c, double start_x) {
  const double r = c.inside ? c.radius - p.y : c.radius + p.y;
  // The angle is measured at the base line's radius whatever y is, so an upright stays on one ray
  // and parts further out spread wider. With radius 10, outside, a point 5 past start_x at y 2
  // lies 0.5 radians clockwise of the angle and 12 from the centre. The radius must not be 0.
  const double along = (p.x - start_x) / c.radius;  // radians from the angle
  const double theta = c.angle * kRadian + (c.inside ? along : -along);
  return {r * std::cos(theta), r * std::sin(theta)};
}

}  // namespace

Frame extent_of(const Runs& runs) {
  Frame f;
  // The first point replaces the zeros, so (0, 0) counts only if a run goes there; with no points
  // the frame stays all zero.
  bool first = true;
  for (const Vec2& p : runs.points()) {
    f.x0 = first ? p.x : std::min(f.x0, p.x);
    f.y0 = first ? p.y : std::min(f.y0, p.y);
    f.x1 = first ? p.x : std::max(f.x1, p.x);
    f.y1 = first ? p.y : std::max(f.y1, p.y);
    first = false;
  }
  return f;
}

Runs bent_on_circle(const Runs& runs, const CircleText& c, double box) {
  const double start_x = box * c.start;
  Runs out;
  std::vector<Vec2> points;
  for (size_t k = 0; k < runs.size(); ++k) {
    const auto run = runs.run(k);
    points.clear();
    // The first point is read unasked, so a run must hold at least one.
    points.push_back(on_circle(run[0], c, start_x));
    for (size_t i = 1; i < run.size(); ++i) {
      const Vec2 a = run[i - 1], b = run[i];
      // The bend is a curve only along x: a piece of angle d at radius r strays from its chord
      // by r (1 - cos(d / 2)), which the step keeps within the tolerance.
      const double r = c.radius + std::max(std::abs(a.y), std::abs(b.y));
      // The angle times the base radius gives a step in layout x: at r and radius 50 it is about 2
      // mm, so 10 mm becomes 5 pieces. The floor of -1 keeps acos defined when r is tiny.
      const double step = 2 * std::acos(std::max(-1.0, 1 - kBendTolerance / r)) * c.radius;
      // An upright has no extent in x and stays one piece; the upper bound caps the points a
      // segment can add.
      const auto pieces =
          static_cast<size_t>(std::clamp(std::ceil(std::abs(b.x - a.x) / step), 1.0, 1e6));
      for (size_t j = 1; j <= pieces; ++j) {
        const double t = static_cast<double>(j) / static_cast<double>(pieces);
        points.push_back(on_circle({a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}, c, start_x));
      }
    }
    out.add(points);
  }
  return out;
}

double path_length(const std::vector<Vec2>& path) {
  double length = 0;
  for (size_t k = 1; k < path.size(); ++k) length += distance(path[k - 1], path[k]);
  return length;
}

namespace {

// A path ready to be walked: each point's arc length and its normal, the mean of the normals
// of the segments that meet there.
struct Walk {
  std::vector<Vec2> points, normals;
  std::vector<double> at;

  explicit Walk(const std::vector<Vec2>& path) {
    // Repeated points are dropped because a segment of no length would divide by zero below and in
    // map. Two distinct points must remain.
    for (const Vec2& p : path)
      if (points.empty() || distance(points.back(), p) > 1e-9) points.push_back(p);
    at.assign(points.size(), 0);
    for (size_t k = 1; k < points.size(); ++k)
      at[k] = at[k - 1] + distance(points[k - 1], points[k]);
    std::vector<Vec2> segment;
    for (size_t k = 1; k < points.size(); ++k) {
      const double d = at[k] - at[k - 1];
      segment.push_back(
          {-(points[k].y - points[k - 1].y) / d, (points[k].x - points[k - 1].x) / d});
    }
    for (size_t k = 0; k < points.size(); ++k) {
      // An end point has one segment, which is taken twice, so its normal is that segment's own.
      const Vec2 a = segment[k == 0 ? 0 : k - 1], b = segment[std::min(k, segment.size() - 1)];
      const Vec2 n{a.x + b.x, a.y + b.y};
      const double len = std::hypot(n.x, n.y);
      // Where the path doubles straight back the two normals cancel, and the arriving segment's is
      // used.
      normals.push_back(len > 1e-12 ? Vec2{n.x / len, n.y / len} : a);
    }
  }
  // The segment that holds arc length s (the first or last beyond the ends).
  size_t segment_of(double s) const {
    // With points at 0, 10 and 25, s 10 gives segment 1, s 30 also 1 and s -5 gives 0.
    const auto it = std::upper_bound(at.begin(), at.end(), s);
    const auto k = static_cast<size_t>(std::max<std::ptrdiff_t>(1, it - at.begin()));
    return std::min(k, points.size() - 1) - 1;
  }
  Vec2 map(double s, double y) const {
    const size_t k = segment_of(s);
    // Beyond the path's ends t leaves 0..1, so the text runs on straight along the end segment's
    // line.
    const double t = (s - at[k]) / (at[k + 1] - at[k]);
    const Vec2 p{points[k].x + (points[k + 1].x - points[k].x) * t,
                 points[k].y + (points[k + 1].y - points[k].y) * t};
    Vec2 n{normals[k].x + (normals[k + 1].x - normals[k].x) * t,
           normals[k].y + (normals[k + 1].y - normals[k].y) * t};
    // A blend of two unit normals is shorter than 1: halfway round a right angle it is 0.71, which
    // would flatten the letters.
    const double len = std::hypot(n.x, n.y);
    if (len > 1e-12) n = {n.x / len, n.y / len};
    return {p.x + n.x * y, p.y + n.y * y};
  }
};

}  // namespace

Runs bent_along(const Runs& runs, const std::vector<Vec2>& path, double start) {
  const Walk walk(path);
  Runs out;
  std::vector<Vec2> points;
  for (size_t k = 0; k < runs.size(); ++k) {
    const auto run = runs.run(k);
    points.clear();
    points.push_back(walk.map(run[0].x - start, run[0].y));
    for (size_t i = 1; i < run.size(); ++i) {
      const Vec2 a = run[i - 1], b = run[i];
      const double sa = a.x - start, sb = b.x - start;
      // Divided at every point of the path between, and into pieces of at most 0.5 mm, so
      // that the strokes bend where the path does.
      std::vector<double> cuts;
      const double lo = std::min(sa, sb), hi = std::max(sa, sb);
      for (const double s : walk.at)
        if (s > lo && s < hi) cuts.push_back((s - sa) / (sb - sa));
      const auto pieces = static_cast<size_t>(std::clamp(std::ceil((hi - lo) / 0.5), 1.0, 1e6));
      for (size_t j = 1; j < pieces; ++j)
        cuts.push_back(static_cast<double>(j) / static_cast<double>(pieces));
      cuts.push_back(1);
      // Both kinds of cut are fractions from a to b, so sorting gives drawing order even for a
      // stroke running leftward. From 0 to 2 with a path point at 0.8, they are 0.25, 0.4, 0.5,
      // 0.75 and 1.
      std::sort(cuts.begin(), cuts.end());
      for (const double t : cuts)
        points.push_back(walk.map(sa + (sb - sa) * t, a.y + (b.y - a.y) * t));
    }
    out.add(points);
  }
  return out;
}

Runs mirrored(const Runs& runs, const Frame& frame) {
  Runs out;
  std::vector<Vec2> points;
  for (size_t k = 0; k < runs.size(); ++k) {
    points.clear();
    // In a frame from 10 to 30, x 12 goes to 28.
    for (const Vec2& p : runs.run(k)) points.push_back({frame.x0 + frame.x1 - p.x, p.y});
    out.add(points);
  }
  return out;
}

Runs rotated(const Runs& runs, double degrees) {
  const double c = std::cos(degrees * kRadian), s = std::sin(degrees * kRadian);
  Runs out;
  std::vector<Vec2> points;
  for (size_t k = 0; k < runs.size(); ++k) {
    points.clear();
    for (const Vec2& p : runs.run(k)) points.push_back({p.x * c - p.y * s, p.x * s + p.y * c});
    out.add(points);
  }
  return out;
}

Runs copies(const Runs& runs, const Frame& frame, size_t columns, size_t rows, double gap) {
  Runs out;
  out.reserve(runs.size() * columns * rows, runs.points().size() * columns * rows);
  std::vector<Vec2> points;
  for (size_t row = 0; row < rows; ++row)
    for (size_t column = 0; column < columns; ++column) {
      // The first copy stays in place; with a width of 50 and a gap of 5, column 2 moves by 110.
      const Vec2 by{static_cast<double>(column) * (frame.width() + gap),
                    static_cast<double>(row) * (frame.height() + gap)};
      for (size_t k = 0; k < runs.size(); ++k) {
        points.clear();
        for (const Vec2& p : runs.run(k)) points.push_back({p.x + by.x, p.y + by.y});
        out.add(points);
      }
    }
  return out;
}

}  // namespace draw
