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
  const double along = (p.x - start_x) / c.radius;  // radians from the angle
  const double theta = c.angle * kRadian + (c.inside ? along : -along);
  return {r * std::cos(theta), r * std::sin(theta)};
}

}  // namespace

Frame extent_of(const Runs& runs) {
  Frame f;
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
    points.push_back(on_circle(run[0], c, start_x));
    for (size_t i = 1; i < run.size(); ++i) {
      const Vec2 a = run[i - 1], b = run[i];
      // The bend is a curve only along x: a piece of angle d at radius r strays from its chord
      // by r (1 - cos(d / 2)), which the step keeps within the tolerance.
      const double r = c.radius + std::max(std::abs(a.y), std::abs(b.y));
      const double step = 2 * std::acos(std::max(-1.0, 1 - kBendTolerance / r)) * c.radius;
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

Runs mirrored(const Runs& runs, const Frame& frame) {
  Runs out;
  std::vector<Vec2> points;
  for (size_t k = 0; k < runs.size(); ++k) {
    points.clear();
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
