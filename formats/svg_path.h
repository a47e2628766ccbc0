// SVG path data, as its grammar gives it: absolute and relative M L H V C S Q T Z, numbers with
// signs, decimals and exponents, separated by commas or white space or not at all ("1-2"), and
// coordinates repeated after a command. Curves come out flattened to lines.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace formats {

struct PathPoint {
  double x = 0, y = 0;
  friend bool operator==(const PathPoint&, const PathPoint&) = default;
};

// One subpath: the points from its move-to on, a closed one ending where it began.
using Subpath = std::vector<PathPoint>;

struct PathResult {
  std::vector<Subpath> subpaths;
  std::string error;  // empty when the path parsed; else what is wrong and at which character
  bool ok() const { return error.empty(); }
};

// Parses `d`; each curve becomes lines whose distance from the true curve stays within
// `tolerance`, in the path's own units.
PathResult parse_path(std::string_view d, double tolerance);

}  // namespace formats
