// Path data on the grid: the grid points whose lines follow a subpath as closely as the grid
// allows.
#pragma once

#include <cstddef>
#include <vector>

#include "fontfile/lines.h"
#include "formats/svg_path.h"

namespace formats {

// The points, in order, of the lines that stand for one subpath already scaled to grid units
// and lying within the grid: its start first, its end last (the same point when the subpath is
// closed), no two in a row the same unless the subpath shrinks to one point, which comes back
// twice (a dot). Every point lies within -64..63.
std::vector<fontfile::Point> fit_to_grid(const SourceSubpath& subpath);

// How many fine points fit_to_grid follows the subpath by: what its work grows with.
size_t fit_points(const SourceSubpath& subpath);

}  // namespace formats
