// The centre lines of a filled outline: what a single pen following them draws of it.
//
// The outline is filled as renderers fill it (the non-zero rule, so that overlapping contours
// are one shape) and its medial axis taken: the points with two or more nearest points on the
// outline. Its branches that only reach into corners are pruned, and what remains is joined
// into as few runs as the shape allows, each run turning as little as it can at a fork.
#pragma once

#include <string>
#include <vector>

#include "formats/result.h"
#include "formats/svg_path.h"

namespace formats {

// One contour of an outline, its curves already flattened: closed, its last point not repeated.
using Contour = std::vector<PathPoint>;

// The most flattened points one glyph's outline may have: some hundred times a real glyph's,
// few enough that no outline costs much time or memory.
inline constexpr size_t kMaxCentreLinePoints = size_t{1} << 15;

struct CentreLines {
  std::vector<std::vector<PathPoint>> runs;  // each two points or more; a dot is a point twice
  double width = 0;  // twice the largest distance from a centre line to the outline
};

// The centre lines, in the outline's units. `precision` is the smallest distance that counts
// (the outline is rounded to it); points farther than 2^24 of it from the origin are refused.
// Fails, saying why, on an outline that encloses no area or has too many points.
Result<CentreLines> centre_lines(const std::vector<Contour>& outline, double precision);

}  // namespace formats
