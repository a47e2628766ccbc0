// SVG path data, as its grammar gives it: absolute and relative M L H V C S Q T A Z, numbers with
// signs, decimals and exponents, separated by commas or white space or not at all ("1-2"), arc
// flags written together ("a5 5 0 0110 0"), and coordinates repeated after a command.
//
// The data is read into segments (lines, curves and arcs as the source gives them) so that a
// path's true extent is known before anything is flattened; curves then become lines within a
// tolerance.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "formats/result.h"

namespace formats {

struct PathPoint {
  double x = 0, y = 0;
  friend bool operator==(const PathPoint&, const PathPoint&) = default;
};

// One piece of a path, from the end of the one before.
struct PathSegment {
  enum class Kind { Line, Quadratic, Cubic, Arc };
  Kind kind = Kind::Line;
  PathPoint from, to;
  PathPoint c1, c2;  // the control points of a curve (a quadratic has c1 only)
  // An arc as centre, radii, the rotation of its x axis, its start angle and sweep (radians).
  PathPoint centre;
  double rx = 0, ry = 0, rotation = 0, start_angle = 0, sweep = 0;

  PathPoint at(double t) const;  // t from 0 (from) to 1 (to)
  // The same segment with every coordinate times `scale`.
  PathSegment scaled(double scale) const;
};

// A straight segment.
inline PathSegment line_segment(PathPoint from, PathPoint to) {
  PathSegment s;
  s.from = from;
  s.to = to;
  return s;
}

// One subpath: its move-to point and the segments from there; it is closed when it ends where
// it began.
struct SourceSubpath {
  PathPoint start;
  std::vector<PathSegment> segments;
  PathPoint end() const { return segments.empty() ? start : segments.back().to; }
};

// Reads `d` into its subpaths; the error says what is wrong and at which character. Every
// position is finite: data whose numbers or sums overflow is an error.
Result<std::vector<SourceSubpath>> parse_path_data(std::string_view d);

// The points that bound a segment: its end and every point between where its x or its y turns
// (for a curve, the roots of its derivative; for an arc, where the ellipse meets its tangents).
// The box of a subpath's start and these points of its segments is its exact extent; nothing
// is flattened to find it.
void extreme_points(const PathSegment& s, std::vector<PathPoint>& out);

// One subpath: the points from its move-to on, a closed one ending where it began.
using Subpath = std::vector<PathPoint>;

// Lines along the segments, each staying within `tolerance` of its segment and, when `spacing`
// is above 0, no longer than `spacing` on a curve or an arc (lines are kept whole). The start
// point first, then each segment's points, its end last.
Subpath flatten(const SourceSubpath& s, double tolerance, double spacing = 0);
// How many points flatten makes, counted without making them.
size_t flattened_size(const SourceSubpath& s, double tolerance, double spacing = 0);

inline constexpr size_t kMaxPathPoints = size_t{1} << 20;

// Parses `d`; each curve becomes lines whose distance from the true curve stays within
// `tolerance`, in the path's own units. A path that would make more than kMaxPathPoints points
// is an error.
Result<std::vector<Subpath>> parse_path(std::string_view d, double tolerance);

// The first <path> of an SVG file as one line in millimetres, Y upward: its first subpath,
// flattened within `tolerance` mm, the file's units made millimetres by its width (a length with
// a unit; px, 96 to the inch, when bare) over its viewBox's, or as px without them. Transforms
// are not followed. An error when the file has no path, or its path has no length.
Result<Subpath> first_path_mm(std::string_view svg, double tolerance);

}  // namespace formats
