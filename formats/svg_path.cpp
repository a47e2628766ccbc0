/*
 * Turns SVG path data into subpaths of lines, curves and arcs, and those into polylines.
 * parse_path_data reads the text through Scanner into segments with absolute positions, converting
 * arcs to centre form by make_arc as it goes. flatten then asks pieces how finely to cut each
 * segment and samples it with PathSegment::at; flattened_size counts by the same pieces, so
 * callers can refuse an oversized path before any point is made. first_path_mm runs the same steps
 * on the first <path> of an SVG file and gives millimetres. Failures come back as Error values.
 */
#include "formats/svg_path.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <pugixml.hpp>
#include <string>

namespace formats {

namespace {

// Reads path data left to right from a view, so the text must outlive the scanner. A failed number
// or flag moves past separators only, which leaves position() pointing at the offending argument.
class Scanner {
 public:
  explicit Scanner(std::string_view s) : s_(s) {}

  void skip_separators(bool comma_too = true) {
    while (pos_ < s_.size() &&
           (std::isspace(static_cast<unsigned char>(s_[pos_])) || (comma_too && s_[pos_] == ',')))
      ++pos_;
  }
  bool at_end() {
    skip_separators();
    return pos_ >= s_.size();
  }
  bool next_is_number() {
    skip_separators();
    if (pos_ >= s_.size()) return false;
    const char c = s_[pos_];
    return std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '+' || c == '.';
  }
  // Reads without a bounds check: call it only after at_end() has returned false.
  char command() {
    skip_separators(false);
    return s_[pos_++];
  }
  // number ::= sign? (digits ("." digits?)? | "." digits) exponent?
  bool number(double& out) {
    // The extent is found by hand before strtod sees the text, so that only the path grammar
    // counts: "10-5" reads as 10 then -5, "1.5.5" as 1.5 then .5, and "inf" or a hexadecimal form
    // is not taken.
    skip_separators();
    const size_t start = pos_;
    size_t p = pos_;
    if (p < s_.size() && (s_[p] == '+' || s_[p] == '-')) ++p;
    size_t digits = 0;
    while (p < s_.size() && std::isdigit(static_cast<unsigned char>(s_[p]))) ++p, ++digits;
    if (p < s_.size() && s_[p] == '.') {
      ++p;
      while (p < s_.size() && std::isdigit(static_cast<unsigned char>(s_[p]))) ++p, ++digits;
    }
    if (digits == 0) return false;
    if (p < s_.size() && (s_[p] == 'e' || s_[p] == 'E')) {
      // An 'e' without a digit behind it is no exponent; p stays before it and the letter is left
      // for the next read.
      size_t q = p + 1;
      if (q < s_.size() && (s_[q] == '+' || s_[q] == '-')) ++q;
      if (q < s_.size() && std::isdigit(static_cast<unsigned char>(s_[q]))) {
        while (q < s_.size() && std::isdigit(static_cast<unsigned char>(s_[q]))) ++q;
        p = q;
      }
    }
    // strtod needs a terminated string, which a view does not promise, hence the copy.
    const std::string text(s_.substr(start, p - start));
    out = std::strtod(text.c_str(), nullptr);
    if (!std::isfinite(out)) {
      // Recorded so that the parser can tell a number out of range from a missing one; cut to 40
      // characters to keep the message short.
      too_large_ = text.size() > 40 ? text.substr(0, 40) + "..." : text;
      return false;
    }
    pos_ = p;
    return true;
  }
  // The last number read that lies beyond the range of numbers, as written; empty if none.
  const std::string& too_large() const { return too_large_; }
  // An arc's flag: one character, 0 or 1, that needs no separator after it.
  bool flag(double& out) {
    skip_separators();
    if (pos_ >= s_.size() || (s_[pos_] != '0' && s_[pos_] != '1')) return false;
    out = s_[pos_++] == '1' ? 1 : 0;
    return true;
  }
  size_t position() const { return pos_ + 1; }  // counted from 1, for messages

 private:
  std::string_view s_;
  size_t pos_ = 0;
  std::string too_large_;
};

bool finite(PathPoint p) {
  return std::isfinite(p.x) && std::isfinite(p.y);
}

// hypot does not overflow on the squares of large coordinates, as a plain square root of a sum
// would.
double norm(double x, double y) {
  return std::hypot(x, y);
}

double distance(PathPoint a, PathPoint b) {
  return norm(a.x - b.x, a.y - b.y);
}

// The signed angle that turns u to v, within -pi..pi, from their cross and dot products: (1, 0) to
// (0, 1) gives pi / 2.
double angle_between(double ux, double uy, double vx, double vy) {
  return std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);
}

// An arc from its endpoints, radii, rotation (degrees) and flags, as centre and angles: the
// conversion SVG's own notes give, with radii too small to reach scaled up until they do. A
// zero radius makes a line; equal ends make nothing (false).
bool make_arc(PathSegment& s, double rx, double ry, double rotation_degrees, bool large,
              bool sweep) {
  const PathPoint a = s.from, b = s.to;
  // s.kind is left as it was, which is how the caller tells this false from the overflow at the
  // end, where the kind is already Arc.
  if (a == b) return false;
  rx = std::abs(rx);
  ry = std::abs(ry);
  const double chord = distance(a, b);
  // A radius so large that the arc cannot be told from its chord is its chord (and keeps the
  // centre, far away, from costing the points their precision).
  if (rx == 0 || ry == 0 || (!large && std::min(rx, ry) > 1e7 * chord)) {
    s.kind = PathSegment::Kind::Line;
    return true;
  }
  const double phi = std::fmod(rotation_degrees, 360.0) * std::numbers::pi / 180;
  const double cp = std::cos(phi), sp = std::sin(phi);
  // Half the chord, turned into the ellipse's own axes. With the chord's midpoint as origin, the
  // ends there are (x1, y1) and (-x1, -y1).
  const double dx = (a.x - b.x) / 2, dy = (a.y - b.y) / 2;
  const double x1 = cp * dx + sp * dy, y1 = -sp * dx + cp * dy;
  // Written over the radii so that nothing is squared that could overflow.
  double lambda = (x1 / rx) * (x1 / rx) + (y1 / ry) * (y1 / ry);
  // Above 1 the ellipse is too small to span the chord. Radii of 1 between (0, 0) and (4, 0) give
  // lambda 4, so both grow to 2 and the centre falls on the midpoint (2, 0).
  if (lambda > 1) {
    const double grow = std::sqrt(lambda);
    rx *= grow;
    ry *= grow;
    lambda = 1;
  }
  // Two ellipses pass through both ends; the flags pick one by the sign. For radii 5 from (0, 0)
  // to (6, 0), small and sweeping, lambda is 0.36, coef 4/3 and the centre (3, 4). The max keeps
  // rounding from putting a negative number under the root.
  const double coef = (large == sweep ? -1 : 1) *
                      (lambda > 0 ? std::sqrt(std::max(0.0, (1 - lambda) / lambda)) : 0);
  const double cx1 = coef * rx * (y1 / ry), cy1 = -coef * ry * (x1 / rx);
  s.centre = {cp * cx1 - sp * cy1 + (a.x + b.x) / 2, sp * cx1 + cp * cy1 + (a.y + b.y) / 2};
  const double ux = (x1 - cx1) / rx, uy = (y1 - cy1) / ry;
  const double vx = (-x1 - cx1) / rx, vy = (-y1 - cy1) / ry;
  s.start_angle = std::atan2(uy, ux);
  // This angle is at most half a turn either way, so a full turn is added or taken off where its
  // sign disagrees with the sweep flag. The large flag needs no test here: it has already chosen
  // the centre.
  double d = angle_between(ux, uy, vx, vy);
  if (!sweep && d > 0) d -= 2 * std::numbers::pi;
  if (sweep && d < 0) d += 2 * std::numbers::pi;
  s.kind = PathSegment::Kind::Arc;
  s.rx = rx;
  s.ry = ry;
  s.rotation = phi;
  s.sweep = d;
  return finite(s.centre) && std::isfinite(s.sweep) && std::isfinite(s.rx) && std::isfinite(s.ry);
}

// Pieces enough that no chord strays more than the tolerance from the segment, and none on a
// curve longer than the spacing.
int pieces(const PathSegment& s, double tolerance, double spacing) {
  // Kept as a double until the clamp, since a count too large for an int or not finite must not
  // reach the cast.
  double n = 1;
  double length = 0;
  switch (s.kind) {
    case PathSegment::Kind::Line:
      return 1;
    case PathSegment::Kind::Quadratic: {
      // The second derivative is constant: 2 (from - 2 c1 + to); a chord over a parameter step
      // h strays at most |f''| h^2 / 8.
      const double bound = 2 * norm(s.from.x - 2 * s.c1.x + s.to.x, s.from.y - 2 * s.c1.y + s.to.y);
      // With from (0, 0), c1 (10, 20), to (20, 0) the bound is 80; a tolerance of 0.1 gives
      // sqrt(80 / 0.8) = 10 pieces.
      n = std::sqrt(bound / (8 * tolerance));
      // The control polygon is never shorter than the curve, so dividing it by the spacing errs
      // towards more pieces.
      length = distance(s.from, s.c1) + distance(s.c1, s.to);
      break;
    }
    case PathSegment::Kind::Cubic: {
      // A cubic's second derivative runs linearly between its values at the two ends, so the
      // larger of those bounds it everywhere.
      const double bound =
          6 * std::max(norm(s.from.x - 2 * s.c1.x + s.c2.x, s.from.y - 2 * s.c1.y + s.c2.y),
                       norm(s.c1.x - 2 * s.c2.x + s.to.x, s.c1.y - 2 * s.c2.y + s.to.y));
      n = std::sqrt(bound / (8 * tolerance));
      length = distance(s.from, s.c1) + distance(s.c1, s.c2) + distance(s.c2, s.to);
      break;
    }
    case PathSegment::Kind::Arc: {
      // A chord over an angle step h of an ellipse strays at most r (1 - cos(h / 2)).
      const double r = std::max(s.rx, s.ry);
      // For a tolerance of r or more a quarter turn is used, which also keeps acos within its
      // domain. With r = 10 and a tolerance of 0.1 the step is about 0.283, so half a turn takes
      // 12 pieces.
      const double step = tolerance >= r ? std::numbers::pi / 2 : 2 * std::acos(1 - tolerance / r);
      n = std::abs(s.sweep) / step;
      length = r * std::abs(s.sweep);
      break;
    }
  }
  if (spacing > 0) n = std::max(n, length / spacing);
  // A tolerance vanishingly small beside the radius makes the step 0 and n infinite; such a
  // segment gets the cap, which also bounds the work for any other.
  if (!std::isfinite(n)) n = 4096;
  return static_cast<int>(std::clamp(std::ceil(n), 1.0, 4096.0));
}

}  // namespace

PathPoint PathSegment::at(double t) const {
  // The stored end is returned exactly, so that consecutive segments meet without rounding gaps;
  // an arc, computed from angles, does the same for its start below.
  if (t >= 1) return to;
  const double u = 1 - t;
  switch (kind) {
    case Kind::Line:
      return {u * from.x + t * to.x, u * from.y + t * to.y};
    case Kind::Quadratic:
      return {u * u * from.x + 2 * u * t * c1.x + t * t * to.x,
              u * u * from.y + 2 * u * t * c1.y + t * t * to.y};
    case Kind::Cubic: {
      const double b0 = u * u * u, b1 = 3 * u * u * t, b2 = 3 * u * t * t, b3 = t * t * t;
      return {b0 * from.x + b1 * c1.x + b2 * c2.x + b3 * to.x,
              b0 * from.y + b1 * c1.y + b2 * c2.y + b3 * to.y};
    }
    case Kind::Arc: {
      if (t <= 0) return from;
      const double theta = start_angle + t * sweep;
      const double ex = rx * std::cos(theta), ey = ry * std::sin(theta);
      const double cr = std::cos(rotation), sr = std::sin(rotation);
      return {centre.x + cr * ex - sr * ey, centre.y + sr * ex + cr * ey};
    }
  }
  return to;
}

// One factor serves both axes, so an arc's angles, rotation and sweep stay as they are and only
// positions and radii change.
PathSegment PathSegment::scaled(double scale) const {
  PathSegment s = *this;
  for (PathPoint* p : {&s.from, &s.to, &s.c1, &s.c2, &s.centre}) {
    p->x *= scale;
    p->y *= scale;
  }
  s.rx *= scale;
  s.ry *= scale;
  return s;
}

// Appends the points inside the segment where x or y turns back, then its end. The start is not
// added, so a caller wanting full bounds must supply it. The points are not in path order and may
// repeat.
void extreme_points(const PathSegment& s, std::vector<PathPoint>& out) {
  auto add_at = [&](double t) {
    // The ends are excluded here, and a NaN from a 0 / 0 below fails both comparisons and is
    // dropped too.
    if (t > 0 && t < 1) out.push_back(s.at(t));
  };
  switch (s.kind) {
    case PathSegment::Kind::Line:
      break;
    case PathSegment::Kind::Quadratic:
      // B'(t) = 2 ((c1 - from) + t (from - 2 c1 + to)): one root an axis.
      for (const auto [p0, p1, p2] :
           {std::array{s.from.x, s.c1.x, s.to.x}, std::array{s.from.y, s.c1.y, s.to.y}}) {
        // Zero means the coordinate changes evenly and has no turn. For 0, 10, 0 it is -20, which
        // puts the turn at t = 0.5.
        const double den = p0 - 2 * p1 + p2;
        if (den != 0) add_at((p0 - p1) / den);
      }
      break;
    case PathSegment::Kind::Cubic:
      // B'(t) / 3 = a t^2 + b t + c, a quadratic an axis.
      for (const auto [p0, p1, p2, p3] : {std::array{s.from.x, s.c1.x, s.c2.x, s.to.x},
                                          std::array{s.from.y, s.c1.y, s.c2.y, s.to.y}}) {
        const double a = -p0 + 3 * p1 - 3 * p2 + p3, b = 2 * (p0 - 2 * p1 + p2), c = p1 - p0;
        // With a negligible beside b and c, dividing by 2a would lose the root, so the equation is
        // solved as a linear one.
        if (std::abs(a) < 1e-12 * (std::abs(b) + std::abs(c))) {
          if (b != 0) add_at(-c / b);
          continue;
        }
        const double disc = b * b - 4 * a * c;
        // No real root: this coordinate runs one way throughout.
        if (disc < 0) continue;
        const double root = std::sqrt(disc);
        add_at((-b + root) / (2 * a));
        add_at((-b - root) / (2 * a));
      }
      break;
    case PathSegment::Kind::Arc: {
      // x' = 0 where tan(theta) = -ry sin(rot) / (rx cos(rot)); y' = 0 where tan(theta) =
      // ry cos(rot) / (rx sin(rot)); each twice a turn, kept where the sweep passes.
      const double cr = std::cos(s.rotation), sr = std::sin(s.rotation);
      const double tx = std::atan2(-s.ry * sr, s.rx * cr), ty = std::atan2(s.ry * cr, s.rx * sr);
      for (const double base : {tx, tx + std::numbers::pi, ty, ty + std::numbers::pi}) {
        // Every angle base + 2 pi k that lies inside the sweep.
        const double lo = std::min(s.start_angle, s.start_angle + s.sweep);
        const double hi = std::max(s.start_angle, s.start_angle + s.sweep);
        const double two_pi = 2 * std::numbers::pi;
        // The ceil gives the first such angle not below lo. For a sweep from 3 to 8 and base pi /
        // 2 that is 7.854, at t = 0.97. Dividing by the signed sweep gives the right t for
        // backward arcs too.
        for (double a = base + std::ceil((lo - base) / two_pi) * two_pi; a < hi; a += two_pi)
          add_at((a - s.start_angle) / s.sweep);
      }
      break;
    }
  }
  out.push_back(s.to);
}

// The start comes first, then each segment adds its points without its own start, which is the
// point already there. At k = n the parameter is exactly 1, so each segment closes on its stored
// end. A subpath without segments gives one point.
Subpath flatten(const SourceSubpath& sp, double tolerance, double spacing) {
  Subpath out{sp.start};
  for (const PathSegment& s : sp.segments) {
    const int n = pieces(s, tolerance, spacing);
    for (int k = 1; k <= n; ++k) out.push_back(s.at(static_cast<double>(k) / n));
  }
  return out;
}

// Must count as flatten does: one for the start, then the pieces of each segment.
size_t flattened_size(const SourceSubpath& sp, double tolerance, double spacing) {
  size_t n = 1;
  for (const PathSegment& s : sp.segments) n += static_cast<size_t>(pieces(s, tolerance, spacing));
  return n;
}

// Runs one command per outer turn and one set of its arguments per inner turn. Any error drops
// what was read before it; empty data gives an empty list, not an error.
Result<std::vector<SourceSubpath>> parse_path_data(std::string_view d) {
  std::vector<SourceSubpath> r;
  Scanner in(d);
  PathPoint pen, start, last_control;
  // 0 until a command has been read; afterwards the last command in upper case, which S and T
  // consult before reflecting a control point.
  char previous = 0;
  auto fail = [&](const std::string& what) {
    return Error{"", what + " at character " + std::to_string(in.position())};
  };
  auto current = [&]() -> SourceSubpath& {
    if (r.empty()) r.push_back({pen, {}});
    return r.back();
  };
  auto add = [&](PathSegment s) { current().segments.push_back(s); };

  while (!in.at_end()) {
    const char c = in.command();
    const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const bool rel = c != upper;
    if (std::string_view("MLHVCSQTAZ").find(upper) == std::string_view::npos)
      return fail(std::string("unknown path command '") + c + "'");
    if (previous == 0 && upper != 'M') return fail("a path must begin with a move-to");
    if (upper == 'Z') {
      // Added even when the pen already stands on the start, so the subpath's last point equals
      // its first either way.
      add(line_segment(pen, start));
      pen = start;
      last_control = pen;
      previous = upper;
      continue;
    }
    bool first_set = true;
    do {
      // Fixed for the whole argument set: all points of a relative curve count from where the pen
      // stood when the set began, not from each other.
      const PathPoint base = rel ? pen : PathPoint{};
      double a[7] = {};
      const int want = upper == 'H' || upper == 'V'   ? 1
                       : upper == 'C'                 ? 6
                       : upper == 'A'                 ? 7
                       : upper == 'S' || upper == 'Q' ? 4
                                                      : 2;
      for (int k = 0; k < want; ++k) {
        const bool is_flag = upper == 'A' && (k == 3 || k == 4);
        if (!(is_flag ? in.flag(a[k]) : in.number(a[k]))) {
          if (!in.too_large().empty())
            return fail("the number " + in.too_large() + " lies beyond the range of numbers");
          return fail(std::string("command '") + c + "' needs " + std::to_string(want) +
                      (upper == 'A' ? " numbers (the flags 0 or 1)" : " numbers"));
        }
      }
      auto point = [&](int k) { return PathPoint{base.x + a[k], base.y + a[k + 1]}; };
      PathSegment s;
      s.from = pen;
      switch (upper) {
        case 'M':
          pen = point(0);
          if (!finite(pen)) break;
          // Only the first pair after a move-to opens a subpath; further pairs are lines. "M 0 0
          // 10 0 10 10" makes one subpath of two lines, still starting at (0, 0).
          if (first_set) {
            r.push_back({pen, {}});
            start = pen;
          } else {
            add(line_segment(s.from, pen));
          }
          break;
        case 'L':
        case 'H':
        case 'V':
          pen = upper == 'L'   ? point(0)
                : upper == 'H' ? PathPoint{(rel ? pen.x : 0) + a[0], pen.y}
                               : PathPoint{pen.x, (rel ? pen.y : 0) + a[0]};
          s.to = pen;
          add(s);
          break;
        case 'Q':
        case 'T':
          s.kind = PathSegment::Kind::Quadratic;
          // T mirrors the previous control point through the pen, so the curves join smoothly: pen
          // (10, 0) and control (5, 5) give (15, -5). After any command but Q or T there is
          // nothing to mirror, and the pen itself serves.
          s.c1 = upper == 'Q' ? point(0)
                 : previous == 'Q' || previous == 'T'
                     ? PathPoint{2 * pen.x - last_control.x, 2 * pen.y - last_control.y}
                     : pen;
          s.to = point(upper == 'Q' ? 2 : 0);
          add(s);
          break;
        case 'C':
        case 'S':
          s.kind = PathSegment::Kind::Cubic;
          if (upper == 'C') {
            s.c1 = point(0);
          } else {
            // The same mirroring for S, where last_control holds the previous cubic's second
            // control point.
            s.c1 = previous == 'C' || previous == 'S'
                       ? PathPoint{2 * pen.x - last_control.x, 2 * pen.y - last_control.y}
                       : pen;
          }
          s.c2 = point(upper == 'C' ? 2 : 0);
          s.to = point(upper == 'C' ? 4 : 2);
          add(s);
          break;
        case 'A':
          s.to = point(5);
          // Leaves the switch without building the arc; the check after it sees the infinite pen
          // and reports the error.
          if (!finite(s.to)) break;
          if (!make_arc(s, a[0], a[1], a[2], a[3] != 0, a[4] != 0)) {
            if (s.kind == PathSegment::Kind::Arc)
              return fail("the arc reaches beyond the range of numbers");
            // Equal ends draw nothing, so no segment is added.
            break;
          }
          if (s.kind == PathSegment::Kind::Arc) {
            // The ends and centre may be finite while the bulge between them is not, so the
            // extremes are checked as well.
            std::vector<PathPoint> bounds;
            extreme_points(s, bounds);
            for (const PathPoint& p : bounds)
              if (!finite(p)) return fail("the arc reaches beyond the range of numbers");
          }
          add(s);
          break;
      }
      // A move-to has set the pen itself and left s.to unset, so it must not take this branch.
      if (upper != 'M') {
        pen = s.to;
        last_control = s.kind == PathSegment::Kind::Cubic       ? s.c2
                       : s.kind == PathSegment::Kind::Quadratic ? s.c1
                                                                : pen;
      } else {
        last_control = pen;
      }
      // Finite numbers can still add up to infinity in relative or mirrored positions, so the
      // results are checked, not only the numbers read.
      if (!finite(pen) || !finite(s.c1) || !finite(s.c2))
        return fail("a position lies beyond the range of numbers");
      previous = upper;
      first_set = false;
    } while (in.next_is_number());
  }
  return r;
}

Result<std::vector<Subpath>> parse_path(std::string_view d, double tolerance) {
  auto data = parse_path_data(d);
  if (!data.ok()) return data.error();
  // Counted before any point is made and tested after each subpath, so a huge path is refused
  // without allocating its points.
  size_t points = 0;
  for (const SourceSubpath& sp : data.value()) {
    points += flattened_size(sp, tolerance);
    if (points > kMaxPathPoints)
      return Error{"", "the path makes more than " + std::to_string(kMaxPathPoints) +
                           " points at this tolerance"};
  }
  std::vector<Subpath> r;
  for (const SourceSubpath& sp : data.value()) r.push_back(flatten(sp, tolerance));
  return r;
}

namespace {

// mm in one unit of an SVG length ("100mm", "4in", "400"); 0 for what is none.
double mm_of(std::string_view length) {
  char* end = nullptr;
  const std::string text(length);
  const double v = std::strtod(text.c_str(), &end);
  if (end == text.c_str() || !std::isfinite(v)) return 0;
  const std::string unit = text.substr(static_cast<size_t>(end - text.c_str()));
  // The rest of the text must be exactly a unit: "4in" gives 101.6 and a bare "400" counts as px,
  // about 105.83, while "100%" gives 0.
  const double per = unit == "mm"                   ? 1
                     : unit == "cm"                 ? 10
                     : unit == "in"                 ? 25.4
                     : unit == "pt"                 ? 25.4 / 72
                     : unit == "px" || unit.empty() ? 25.4 / 96
                                                    : 0;
  return v * per;
}

}  // namespace

// The first subpath of the first <path>, flattened, in mm with Y upward. The tolerance is in mm.
Result<Subpath> first_path_mm(std::string_view svg, double tolerance) {
  pugi::xml_document doc;
  const pugi::xml_parse_result parsed = doc.load_buffer(svg.data(), svg.size());
  if (!parsed) return Error{"", std::string("is not XML: ") + parsed.description()};
  const pugi::xml_node root = doc.child("svg");
  if (!root) return Error{"", "is not an SVG file: its root is not <svg>"};
  const pugi::xml_node path =
      root.find_node([](const pugi::xml_node& n) { return std::string_view(n.name()) == "path"; });
  if (!path) return Error{"", "has no <path> to set the text along"};
  // The file's units in mm: the width over the viewBox's width, or px.
  double per_unit = 25.4 / 96;
  double vx = 0, vy = 0, vw = 0, vh = 0;
  const std::string box = root.attribute("viewBox").value();
  // The skipped separators do not count towards sscanf's result, so 4 means every number was read.
  // A width of "100mm" over the viewBox "0 0 200 50" gives 0.5 mm a unit; without a usable viewBox
  // the width is ignored and units are px.
  if (std::sscanf(box.c_str(), "%lf%*[ ,]%lf%*[ ,]%lf%*[ ,]%lf", &vx, &vy, &vw, &vh) == 4 &&
      vw > 0) {
    const double width = mm_of(root.attribute("width").value());
    per_unit = width > 0 ? width / vw : 25.4 / 96;
  }
  auto subpaths = parse_path_data(path.attribute("d").value());
  if (!subpaths.ok()) return Error{"the first <path>", subpaths.error().text()};
  if (subpaths.value().empty()) return Error{"the first <path>", "has no data"};
  const SourceSubpath& first = subpaths.value().front();
  // The path is still in the file's units here, so the tolerance is converted to them: 0.05 mm at
  // 0.5 mm a unit is 0.1 units.
  if (flattened_size(first, tolerance / per_unit) > kMaxPathPoints)
    return Error{"the first <path>", "has too many points"};
  Subpath line = flatten(first, tolerance / per_unit);
  double length = 0;
  // SVG's Y runs downward, hence the sign change.
  for (PathPoint& p : line) p = {p.x * per_unit, -p.y * per_unit};
  for (size_t k = 1; k < line.size(); ++k)
    length += std::hypot(line[k].x - line[k - 1].x, line[k].y - line[k - 1].y);
  // Catches a lone move-to, which flattens to one point; written as a negation so that a NaN
  // length fails as well.
  if (!(length > 0)) return Error{"the first <path>", "has no length"};
  return line;
}

}  // namespace formats
