#include "formats/outline_font.h"

#include <cmath>
#include <polyclipping/clipper.hpp>

namespace formats {

namespace {

// Sub-units a font unit while offsetting and uniting: fine enough that the integer grid adds
// nothing to the error, coarse enough that 64-bit coordinates never come near overflowing.
constexpr double kFine = 256.0;

// The largest gap, in font units, allowed between an arc and the chords that stand for it. With
// the final rounding (at most half a unit on each axis, 0.71 units) this stays inside the
// promised 1 unit + 2 % of the half-width, and gives a disc some 24 sides at the common sizes.
double arc_tolerance(double half_width) {
  return 0.1 + 0.005 * half_width;
}

ClipperLib::cInt fine(double font_units) {
  return static_cast<ClipperLib::cInt>(std::llround(font_units * kFine));
}

int32_t to_font_units(ClipperLib::cInt fine_units) {
  return static_cast<int32_t>(std::llround(static_cast<double>(fine_units) / kFine));
}

ClipperLib::Paths widened(const std::vector<PenPath>& paths, double half_width) {
  ClipperLib::ClipperOffset offset(2.0, arc_tolerance(half_width) * kFine);
  for (const PenPath& path : paths) {
    ClipperLib::Path p;
    p.reserve(path.size());
    for (const PenPoint& q : path) p.emplace_back(fine(q.x), fine(q.y));
    // A path whose points are all equal comes out as a disc.
    offset.AddPath(p, ClipperLib::jtRound, ClipperLib::etOpenRound);
  }
  ClipperLib::Paths out;
  offset.Execute(out, half_width * kFine);  // also unites the pieces
  return out;
}

// Each contour rounded to font units, then united once more at that grid: rounding can make
// near contours touch or cross, and the union gives simple contours that do not, without
// collinear or repeated points and without contours of no area.
ClipperLib::Paths rounded_union(const ClipperLib::Paths& fine_paths) {
  ClipperLib::Paths rounded;
  rounded.reserve(fine_paths.size());
  for (const ClipperLib::Path& path : fine_paths) {
    ClipperLib::Path r;
    r.reserve(path.size());
    for (const ClipperLib::IntPoint& p : path)
      r.emplace_back(to_font_units(p.X), to_font_units(p.Y));
    rounded.push_back(std::move(r));
  }
  ClipperLib::Clipper clipper;
  clipper.StrictlySimple(true);
  clipper.AddPaths(rounded, ClipperLib::ptSubject, true);
  ClipperLib::Paths out;
  clipper.Execute(ClipperLib::ctUnion, out, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
  return out;
}

}  // namespace

std::vector<PenPath> pen_paths(const std::vector<fontfile::Polyline>& lines, double scale) {
  std::vector<PenPath> out;
  out.reserve(lines.size());
  for (const fontfile::Polyline& line : lines) {
    PenPath path;
    path.reserve(line.size());
    for (const fontfile::Point& p : line) path.push_back({p.x * scale, p.y * scale});
    out.push_back(std::move(path));
  }
  return out;
}

std::vector<Contour> retraced_outline(const std::vector<PenPath>& paths) {
  std::vector<Contour> out;
  out.reserve(paths.size());
  for (const PenPath& path : paths) {
    Contour forward;
    forward.reserve(path.size());
    for (const PenPoint& q : path) {
      const OutlinePoint p{to_font_units(fine(q.x)), to_font_units(fine(q.y))};
      if (forward.empty() || forward.back() != p) forward.push_back(p);
    }
    if (forward.empty()) continue;
    Contour c = forward;
    if (forward.size() == 1) {
      c.push_back({forward[0].x + 1, forward[0].y});
    } else {
      // Back along the same points, the last and the first left out: the contour closes itself.
      c.insert(c.end(), forward.rbegin() + 1, forward.rend() - 1);
    }
    out.push_back(std::move(c));
  }
  return out;
}

std::vector<Contour> stroke_outline(const std::vector<PenPath>& paths, double pen_width) {
  std::vector<Contour> out;
  if (paths.empty() || !(pen_width > 0)) return out;
  for (const ClipperLib::Path& path : rounded_union(widened(paths, pen_width / 2))) {
    if (path.size() < 3 || ClipperLib::Area(path) == 0) continue;
    // The union gives outer contours counterclockwise with Y upward; TrueType wants them
    // clockwise, so every contour is walked backward.
    Contour c;
    c.reserve(path.size());
    for (auto p = path.rbegin(); p != path.rend(); ++p)
      c.push_back({static_cast<int32_t>(p->X), static_cast<int32_t>(p->Y)});
    out.push_back(std::move(c));
  }
  return out;
}

}  // namespace formats
