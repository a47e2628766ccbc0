#include "formats/path_fit.h"

#include <algorithm>
#include <cmath>

namespace formats {

namespace {

constexpr double kTolerance = 0.25;

int on_grid(double v) {
  return static_cast<int>(std::clamp(std::lround(v), -64L, 63L));
}

}  // namespace

std::vector<fontfile::Point> fit_to_grid(const SourceSubpath& subpath) {
  std::vector<fontfile::Point> pts;
  for (const PathPoint& p : flatten(subpath, kTolerance)) {
    const fontfile::Point q{on_grid(p.x), on_grid(p.y)};
    if (pts.empty() || !(pts.back() == q)) pts.push_back(q);
  }
  if (pts.size() == 1) pts.push_back(pts[0]);
  return pts;
}

}  // namespace formats
