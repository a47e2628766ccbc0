// Path data on the grid: the grid points whose lines follow a subpath as closely as the grid
// allows.
#pragma once

#include <vector>

#include "fontfile/lines.h"
#include "formats/svg_path.h"

namespace formats {

// The points, in order, of the lines that stand for one subpath already scaled to grid units
// and lying within the grid: its start first, its end last (the same point when the subpath is
// closed), no two in a row the same unless the subpath shrinks to one point, which comes back
// twice (a dot). Every point lies within -64..63.
std::vector<fontfile::Point> fit_to_grid(const SourceSubpath& subpath);

}  // namespace formats
