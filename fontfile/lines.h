// A glyph as drawn lines: the one meaning of a definition's strokes.
//
// Coordinates are grid units from the character's origin, X to the right and Y upward. The pen
// starts at the origin. "Move To" moves it without drawing; "Line To" draws a straight line from
// the pen to its point, so a first "Line To" draws from the origin; "Do Scan" neither draws nor
// moves; the end word ends the character. A character advances the pen by its width.
#pragma once

#include <vector>

#include "fontfile/records.h"

namespace fontfile {

struct Point {
  int x = 0;
  int y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

// The points of one pen-down run, at least two. A "Move To" and a "Line To" to the same point
// give a run of two equal points: a dot.
using Polyline = std::vector<Point>;

std::vector<Polyline> glyph_lines(const STROKE* strokes, size_t count);
inline std::vector<Polyline> glyph_lines(const std::vector<STROKE>& strokes) {
  return glyph_lines(strokes.data(), strokes.size());
}

}  // namespace fontfile
