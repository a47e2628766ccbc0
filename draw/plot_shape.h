// What plot does to the set text before ordering it: bends it onto a circle, mirrors it, turns
// it and repeats it in a grid. Millimetres, Y upward.
#pragma once

#include <cstddef>
#include <vector>

#include "draw/plot_order.h"

namespace draw {

struct Frame {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  double width() const { return x1 - x0; }
  double height() const { return y1 - y0; }
};
// The extent of every point.
Frame extent_of(const Runs& runs);

// A chord drawn for a bent stroke lies within this of the curve (mm).
inline constexpr double kBendTolerance = 0.01;

struct CircleText {
  double radius = 0;    // mm: the first line's base line
  double angle = 90;    // degrees, counter-clockwise from +X: where the text is centred (or starts
                        // or ends, by `start` and `end`)
  bool inside = false;  // read from the centre: counter-clockwise, letters upright seen from it
  double start = 0.5;   // 0: the text starts at the angle, 0.5: centred on it, 1: ends there
};
// The runs bent onto the circle about (0, 0): every point (x, y) of the layout (the first base
// line at y 0) goes to arc length x along the circle of radius R and distance y along its normal
// (outward; inward when inside), so that strokes follow the curve and later lines stand on
// smaller circles. Every segment is divided so that its chord stays within kBendTolerance of
// the bent curve. `box` is the layout's width, the text's extent along the circle.
Runs bent_on_circle(const Runs& runs, const CircleText& c, double box);

// The runs bent along a path (mm, at least two points): every point (x, y) of the layout goes
// to arc length x - `start` along it and y along its normal (to the left of its direction), the
// normal turning smoothly between its points, every segment divided at the path's points so
// that the strokes follow it.
Runs bent_along(const Runs& runs, const std::vector<Vec2>& path, double start);
// A path's length.
double path_length(const std::vector<Vec2>& path);

// x to -x about the frame's middle, so that the frame stays where it was.
Runs mirrored(const Runs& runs, const Frame& frame);
// Turned by `degrees` counter-clockwise about (0, 0).
Runs rotated(const Runs& runs, double degrees);
// `columns` x `rows` copies, each the frame's size and `gap` apart, upward and to the right.
Runs copies(const Runs& runs, const Frame& frame, size_t columns, size_t rows, double gap);

}  // namespace draw
