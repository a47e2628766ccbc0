// How far apart two drawings are, for the tests of the grid fit and the imports: from points of
// one, sampled along its lines, to the nearest line of the other.
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

#include "formats/svg_path.h"

namespace fixture {

using Lines = std::vector<std::vector<formats::PathPoint>>;

inline double distance_to_segment(formats::PathPoint p, formats::PathPoint a,
                                  formats::PathPoint b) {
  const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
  const double t =
      len2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len2, 0.0, 1.0) : 0;
  return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// The largest distance from a point of `from` (sampled every `step`) to the nearest line of
// `to`.
inline double one_way(const Lines& from, const Lines& to, double step) {
  double worst = 0;
  for (const auto& line : from)
    for (size_t k = 0; k < line.size(); ++k) {
      const formats::PathPoint a = line[k], b = line[std::min(k + 1, line.size() - 1)];
      const int steps = std::max(1, static_cast<int>(std::hypot(b.x - a.x, b.y - a.y) / step));
      for (int s = 0; s <= steps; ++s) {
        const formats::PathPoint p{a.x + (b.x - a.x) * s / steps, a.y + (b.y - a.y) * s / steps};
        double best = INFINITY;
        for (const auto& other : to)
          for (size_t j = 0; j < other.size(); ++j)
            best = std::min(
                best, distance_to_segment(p, other[j], other[std::min(j + 1, other.size() - 1)]));
        worst = std::max(worst, best);
      }
    }
  return worst;
}

}  // namespace fixture
