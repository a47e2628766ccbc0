#include "formats/path_fit.h"
#include "fontfile/grid.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <numbers>
#include <optional>
#include <utility>
#include <vector>

// A subpath is followed on the grid by choosing its points, not by rounding the curve's points
// one by one (which leaves an o with a flat side and a pointed one). The subpath is flattened
// finely; every grid point near it is a candidate, placed at the point of the path nearest it;
// a chord between two candidates costs the larger of the two one-sided distances between it and
// the stretch of path it stands for (the Hausdorff distance). The lines chosen are the chain of
// chords from start to end whose worst chord is the best possible, and among those the one of
// the smallest sum of squared costs. Corners, the ends of straight segments and the subpath's
// ends are anchors: a chord ends at one of the grid points near each, never cuts across.

namespace formats {

namespace {

constexpr double kFineTolerance = 0.005;  // grid units the fine lines stray from the curve
constexpr double kFineSpacing = 0.1;      // the longest fine line on a curve
constexpr double kReach = 0.8;            // how far from the path a candidate may lie
constexpr double kWorstChord = 1.25;      // no chord costs more than this
constexpr double kChordPenalty = 0.1;     // a little for each chord: fewer, longer ones
constexpr double kCornerCos = 0.985;      // tangents turning more than about 10 degrees
constexpr double kSymmetrySlack = 0.05;   // what a mirror-symmetric loop may cost more

// The distance from a point to the nearest of many line segments, found in a tree of boxes
// rather than by trying every segment: the distances the fit measures go from every point of
// one line to the other, and a path of n fine points against n others would cost n^2. The
// answer is the exact least distance_to_segment, as trying every segment gives it: a box is
// passed over only when it lies farther than the best found by more than rounding could make
// up. Segments that repeat one already held (a curve shrunk to a point, retraced) are held once.
class SegmentIndex {
 public:
  SegmentIndex() = default;
  explicit SegmentIndex(const std::vector<PathPoint>& polyline);
  double distance(PathPoint p) const;  // infinity when there is no segment
  bool empty() const { return segs_.empty(); }

 private:
  struct Segment {
    PathPoint a, b;
  };
  struct Box {
    double x0, y0, x1, y1;
    double distance(PathPoint p) const;
  };
  struct Node {
    Box box;
    uint32_t begin, end;  // the node's segments, segs_[begin, end)
    uint32_t left = 0;    // children, when it has them: nodes_[left], nodes_[left + 1]
  };
  void build(uint32_t at, uint32_t begin, uint32_t end);
  std::vector<Segment> segs_;
  std::vector<Node> nodes_;
};

struct Fine {
  std::vector<PathPoint> pts;
  std::vector<bool> anchor;  // one a point
  bool smooth_loop = false;  // closed, with no corner anywhere: it may start at any point
  SegmentIndex lines;        // the fine lines, pts[k] to pts[k + 1]
};

PathPoint minus(PathPoint a, PathPoint b) {
  return {a.x - b.x, a.y - b.y};
}

// Grid units are small: no square here can overflow, and sqrt is much cheaper than hypot.
double length(PathPoint v) {
  return std::sqrt(v.x * v.x + v.y * v.y);
}

// The direction a segment leaves its start and reaches its end.
PathPoint start_tangent(const PathSegment& s) {
  switch (s.kind) {
    case PathSegment::Kind::Line:
      return minus(s.to, s.from);
    case PathSegment::Kind::Quadratic:
      return s.c1 == s.from ? minus(s.to, s.from) : minus(s.c1, s.from);
    case PathSegment::Kind::Cubic:
      if (!(s.c1 == s.from)) return minus(s.c1, s.from);
      return s.c2 == s.from ? minus(s.to, s.from) : minus(s.c2, s.from);
    case PathSegment::Kind::Arc:
      return minus(s.at(1e-6), s.from);
  }
  return {};
}

PathPoint end_tangent(const PathSegment& s) {
  switch (s.kind) {
    case PathSegment::Kind::Line:
      return minus(s.to, s.from);
    case PathSegment::Kind::Quadratic:
      return s.c1 == s.to ? minus(s.to, s.from) : minus(s.to, s.c1);
    case PathSegment::Kind::Cubic:
      if (!(s.c2 == s.to)) return minus(s.to, s.c2);
      return s.c1 == s.to ? minus(s.to, s.from) : minus(s.to, s.c1);
    case PathSegment::Kind::Arc:
      return minus(s.to, s.at(1 - 1e-6));
  }
  return {};
}

bool smooth_joint(const PathSegment& a, const PathSegment& b) {
  if (a.kind == PathSegment::Kind::Line || b.kind == PathSegment::Kind::Line) return false;
  const PathPoint u = end_tangent(a), v = start_tangent(b);
  const double lu = length(u), lv = length(v);
  if (lu == 0 || lv == 0) return false;
  return (u.x * v.x + u.y * v.y) / (lu * lv) > kCornerCos;
}

// The subpath without lines of no length (a Z back to where a curve ended), which would
// otherwise stand as corners; one that has nothing else keeps one, a dot.
SourceSubpath without_empty_lines(const SourceSubpath& sp) {
  SourceSubpath out{sp.start, {}};
  for (const PathSegment& s : sp.segments)
    if (s.kind != PathSegment::Kind::Line || !(s.from == s.to)) out.segments.push_back(s);
  if (out.segments.empty() && !sp.segments.empty()) out.segments.push_back(sp.segments[0]);
  return out;
}

Fine fine_points(const SourceSubpath& source) {
  const SourceSubpath sp = without_empty_lines(source);
  Fine f;
  f.pts.push_back(sp.start);
  f.anchor.push_back(true);
  for (size_t k = 0; k < sp.segments.size(); ++k) {
    const PathSegment& s = sp.segments[k];
    SourceSubpath one{s.from, {s}};
    const Subpath pts = flatten(one, kFineTolerance, kFineSpacing);
    for (size_t j = 1; j < pts.size(); ++j) {
      f.pts.push_back(pts[j]);
      f.anchor.push_back(false);
    }
    const bool last = k + 1 == sp.segments.size();
    f.anchor.back() = last || !smooth_joint(s, sp.segments[k + 1]);
  }
  // A closed loop that is smooth where it starts may start anywhere: from the fine point that
  // lies nearest a grid point, where the loop's one fixed vertex costs least.
  if (sp.end() == sp.start && sp.segments.size() > 1 &&
      smooth_joint(sp.segments.back(), sp.segments.front())) {
    size_t best = 0;
    double best_d = 2;
    for (size_t k = 0; k + 1 < f.pts.size(); ++k) {
      if (f.anchor[k] && k > 0) return f;  // a corner somewhere: it is the better start
      const double d =
          length({f.pts[k].x - std::round(f.pts[k].x), f.pts[k].y - std::round(f.pts[k].y)});
      if (d < best_d - 1e-12) best_d = d, best = k;
    }
    std::vector<PathPoint> loop(f.pts.begin(), f.pts.end() - 1);
    std::rotate(loop.begin(), loop.begin() + static_cast<std::ptrdiff_t>(best), loop.end());
    loop.push_back(loop.front());
    f.pts = std::move(loop);
    f.anchor.assign(f.pts.size(), false);
    f.anchor.front() = f.anchor.back() = true;
    f.smooth_loop = true;
  }
  return f;
}

double distance_to_segment(PathPoint p, PathPoint a, PathPoint b) {
  const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
  const double t =
      len2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len2, 0.0, 1.0) : 0;
  return length({p.x - (a.x + t * dx), p.y - (a.y + t * dy)});
}

constexpr uint32_t kLeafSegments = 8;

SegmentIndex::SegmentIndex(const std::vector<PathPoint>& polyline) {
  std::vector<std::array<double, 4>> seen;
  for (size_t k = 0; k + 1 < polyline.size(); ++k) {
    // Each the way round it was given: the distance is measured from its first end.
    const PathPoint a = polyline[k], b = polyline[k + 1];
    seen.push_back({a.x, a.y, b.x, b.y});
  }
  std::sort(seen.begin(), seen.end());
  seen.erase(std::unique(seen.begin(), seen.end()), seen.end());
  for (const auto& s : seen) segs_.push_back({{s[0], s[1]}, {s[2], s[3]}});
  if (segs_.empty()) return;
  nodes_.reserve(4 * segs_.size() / kLeafSegments + 4);
  nodes_.resize(1);
  build(0, 0, static_cast<uint32_t>(segs_.size()));
}

// Makes nodes_[at] the node of segs_[begin, end) and, below it, its children: split at the
// median of the segments' middles along the box's longer side.
void SegmentIndex::build(uint32_t at, uint32_t begin, uint32_t end) {
  constexpr double inf = std::numeric_limits<double>::infinity();
  Box box{inf, inf, -inf, -inf};
  for (uint32_t k = begin; k < end; ++k)
    for (const PathPoint& p : {segs_[k].a, segs_[k].b}) {
      box.x0 = std::min(box.x0, p.x), box.y0 = std::min(box.y0, p.y);
      box.x1 = std::max(box.x1, p.x), box.y1 = std::max(box.y1, p.y);
    }
  nodes_[at] = {box, begin, end, 0};
  if (end - begin <= kLeafSegments) return;
  const bool along_x = box.x1 - box.x0 >= box.y1 - box.y0;
  const uint32_t mid = begin + (end - begin) / 2;
  std::nth_element(segs_.begin() + begin, segs_.begin() + mid, segs_.begin() + end,
                   [along_x](const Segment& s, const Segment& t) {
                     return along_x ? s.a.x + s.b.x < t.a.x + t.b.x : s.a.y + s.b.y < t.a.y + t.b.y;
                   });
  const auto left = static_cast<uint32_t>(nodes_.size());
  nodes_.resize(nodes_.size() + 2);
  nodes_[at].left = left;
  build(left, begin, mid);
  build(left + 1, mid, end);
}

double SegmentIndex::Box::distance(PathPoint p) const {
  const double dx = std::max({x0 - p.x, 0.0, p.x - x1}), dy = std::max({y0 - p.y, 0.0, p.y - y1});
  return length({dx, dy});
}

double SegmentIndex::distance(PathPoint p) const {
  double best = std::numeric_limits<double>::infinity();
  if (nodes_.empty()) return best;
  // Depth first, the nearer child first. A box farther than the best by more than rounding
  // could make up holds no segment nearer than it.
  std::vector<uint32_t> stack{0};
  while (!stack.empty()) {
    const Node& n = nodes_[stack.back()];
    stack.pop_back();
    if (n.box.distance(p) > best + 1e-9 * (1 + best)) continue;
    if (n.left == 0) {
      for (uint32_t k = n.begin; k < n.end; ++k)
        best = std::min(best, distance_to_segment(p, segs_[k].a, segs_[k].b));
      continue;
    }
    const bool left_nearer = nodes_[n.left].box.distance(p) <= nodes_[n.left + 1].box.distance(p);
    stack.push_back(left_nearer ? n.left + 1 : n.left);
    stack.push_back(left_nearer ? n.left : n.left + 1);
  }
  return best;
}

struct Node {
  fontfile::Point g;
  size_t k = 0;  // the fine point it stands at
  double d = 0;  // its distance from there
};

PathPoint real(fontfile::Point g) {
  return {static_cast<double>(g.x), static_cast<double>(g.y)};
}

bool on_grid(fontfile::Point g) {
  return fontfile::fits_grid(g.x, g.y);
}

Fine fine_lines(const SourceSubpath& source) {
  Fine f = fine_points(source);
  f.lines = SegmentIndex(f.pts);
  return f;
}

// Grid points within the reach of p, and always the nearest.
template <typename Add>
void near_points(PathPoint p, double reach, Add add) {
  const int x0 = static_cast<int>(std::floor(p.x - reach)),
            x1 = static_cast<int>(std::ceil(p.x + reach));
  const int y0 = static_cast<int>(std::floor(p.y - reach)),
            y1 = static_cast<int>(std::ceil(p.y + reach));
  for (int x = x0; x <= x1; ++x)
    for (int y = y0; y <= y1; ++y) {
      const fontfile::Point g{x, y};
      const double d = length(minus(real(g), p));
      if (on_grid(g) && d <= reach) add(g, d);
    }
}

// The candidates: the grid points near each anchor, at the anchor; and along the stretches
// between anchors, each grid point near the path once for each time the path passes it, at the
// fine point nearest it.
std::vector<Node> candidates(const Fine& f) {
  std::vector<Node> nodes;
  struct Visit {
    size_t last_seen, best_k;
    double best_d;
  };
  std::map<std::pair<int, int>, Visit> open;
  auto close_all = [&]() {
    for (const auto& [key, v] : open)
      nodes.push_back({{key.first, key.second}, v.best_k, v.best_d});
    open.clear();
  };
  for (size_t k = 0; k < f.pts.size(); ++k) {
    if (f.anchor[k]) {
      close_all();
      const size_t before = nodes.size();
      near_points(f.pts[k], kReach, [&](fontfile::Point g, double d) {
        nodes.push_back({g, k, d});
      });
      if (nodes.size() == before) {  // the point lies at the grid's edge: its nearest inside
        const fontfile::Point g{fontfile::clamp_to_grid(f.pts[k].x),
                                fontfile::clamp_to_grid(f.pts[k].y)};
        nodes.push_back({g, k, length(minus(real(g), f.pts[k]))});
      }
      continue;
    }
    near_points(f.pts[k], kReach, [&](fontfile::Point g, double d) {
      const std::pair<int, int> key{g.x, g.y};
      auto it = open.find(key);
      if (it != open.end() && it->second.last_seen + 1 == k) {
        it->second.last_seen = k;
        if (d < it->second.best_d) it->second.best_d = d, it->second.best_k = k;
        return;
      }
      if (it != open.end()) {
        nodes.push_back({g, it->second.best_k, it->second.best_d});
        open.erase(it);
      }
      open.emplace(key, Visit{k, k, d});
    });
  }
  close_all();
  std::stable_sort(nodes.begin(), nodes.end(),
                   [](const Node& a, const Node& b) { return a.k < b.k; });
  return nodes;
}

// The Hausdorff distance between the chord a-b and the fine points k0..k1: the path's points
// to the chord (its largest distance lies at a fine point), and the chord's points, sampled, to
// the path's lines. Stops early, returning more than `limit`, once it is above it.
double chord_cost(PathPoint a, PathPoint b, const Fine& f, size_t k0, size_t k1, double limit) {
  double worst = 0;
  for (size_t k = k0; k <= k1; ++k) {
    worst = std::max(worst, distance_to_segment(f.pts[k], a, b));
    if (worst > limit) return worst;
  }
  const double len = length(minus(b, a));
  const int samples = std::max(1, static_cast<int>(std::ceil(len / (kFineSpacing / 2))));
  size_t near = k0;
  for (int s = 0; s <= samples; ++s) {
    const double t = static_cast<double>(s) / samples;
    const PathPoint p{a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)};
    // The nearest of the path's lines, looked for from the last sample's, outward; once one
    // lies within the worst so far this sample cannot raise it.
    double best = std::numeric_limits<double>::infinity();
    const size_t lines = k1 - k0;
    auto try_line = [&](size_t k) {
      const double d =
          lines == 0 ? length(minus(p, f.pts[k0])) : distance_to_segment(p, f.pts[k], f.pts[k + 1]);
      if (d < best) best = d, near = k;
      return best <= worst;
    };
    bool done = false;
    const size_t last = lines == 0 ? k0 : k1 - 1;
    for (size_t step = 0; !done; ++step) {
      const bool up = near + step <= last, down = near >= k0 + step;
      if (!up && !down) break;
      if (up && try_line(near + step)) done = true;
      if (!done && down && step > 0 && try_line(near - step)) done = true;
    }
    worst = std::max(worst, best);
    if (worst > limit) return worst;
  }
  return worst;
}

struct Edge {
  size_t from;
  double cost;
  double length;  // of the chord
};

// Every chord worth having, as edges into each node: from nodes before it up to the next
// anchor, while some chord from the start node could still keep within kWorstChord of the
// path (a cone of directions that narrows with each fine point passed).
std::vector<std::vector<Edge>> chords(const std::vector<Node>& nodes, const Fine& f) {
  std::vector<size_t> next_anchor(f.pts.size(), f.pts.size());
  for (size_t k = f.pts.size(); k-- > 0;)
    next_anchor[k] =
        k + 1 < f.pts.size() ? (f.anchor[k + 1] ? k + 1 : next_anchor[k + 1]) : f.pts.size();
  std::vector<std::vector<Edge>> into(nodes.size());
  for (size_t i = 0; i < nodes.size(); ++i) {
    const Node& a = nodes[i];
    const size_t stop = next_anchor[a.k];
    if (stop == f.pts.size()) continue;
    const PathPoint pa = real(a.g);
    bool any_limit = false;
    double lo = -std::numbers::pi, hi = std::numbers::pi, ref = 0;
    size_t seen = a.k;  // fine points folded into the cone so far
    for (size_t j = i + 1; j < nodes.size() && nodes[j].k <= stop; ++j) {
      const Node& b = nodes[j];
      if (b.k == a.k) continue;
      for (; seen < b.k; ++seen) {
        const PathPoint v = minus(f.pts[seen + 1], pa);
        const double r = length(v);
        if (r <= kWorstChord) continue;
        const double dir = std::atan2(v.y, v.x), half = std::asin(kWorstChord / r);
        if (!any_limit) {
          any_limit = true;
          ref = dir;
          lo = -half;
          hi = half;
          continue;
        }
        double rel = dir - ref;
        while (rel > std::numbers::pi) rel -= 2 * std::numbers::pi;
        while (rel < -std::numbers::pi) rel += 2 * std::numbers::pi;
        lo = std::max(lo, rel - half);
        hi = std::min(hi, rel + half);
      }
      if (lo > hi) break;
      const double cost = chord_cost(pa, real(b.g), f, a.k, b.k, kWorstChord);
      if (cost <= kWorstChord) into[j].push_back({i, cost, length(minus(real(b.g), pa))});
    }
  }
  return into;
}

// The chain from one of `starts` to one of `ends`: the smallest worst chord first, then the
// smallest sum. Empty when there is none.
std::vector<size_t> best_chain(const std::vector<Node>& nodes,
                               const std::vector<std::vector<Edge>>& into,
                               const std::vector<size_t>& starts, const std::vector<size_t>& ends,
                               double& worst) {
  const double inf = std::numeric_limits<double>::infinity();
  std::vector<double> bottleneck(nodes.size(), inf);
  for (const size_t s : starts) bottleneck[s] = 0;
  for (size_t j = 0; j < nodes.size(); ++j)
    for (const Edge& e : into[j])
      bottleneck[j] = std::min(bottleneck[j], std::max(bottleneck[e.from], e.cost));
  worst = inf;
  for (const size_t e : ends) worst = std::min(worst, bottleneck[e]);
  if (worst == inf) return {};
  const double bound = worst + 1e-9;
  std::vector<double> sum(nodes.size(), inf);
  std::vector<size_t> back(nodes.size(), nodes.size());
  for (const size_t s : starts) sum[s] = 0;
  for (size_t j = 0; j < nodes.size(); ++j)
    for (const Edge& e : into[j]) {
      if (e.cost > bound || sum[e.from] == inf) continue;
      const double total = sum[e.from] + e.cost * e.cost * e.length + kChordPenalty;
      if (total < sum[j]) sum[j] = total, back[j] = e.from;
    }
  size_t end = nodes.size();
  for (const size_t e : ends)
    if (sum[e] < inf && (end == nodes.size() || sum[e] < sum[end])) end = e;
  if (end == nodes.size()) return {};
  std::vector<size_t> chain{end};
  while (std::find(starts.begin(), starts.end(), chain.back()) == starts.end())
    chain.push_back(back[chain.back()]);
  std::reverse(chain.begin(), chain.end());
  return chain;
}

std::vector<fontfile::Point> rounded(const Fine& f) {
  std::vector<fontfile::Point> pts;
  for (const PathPoint& p : f.pts) {
    const fontfile::Point q{fontfile::clamp_to_grid(p.x), fontfile::clamp_to_grid(p.y)};
    if (pts.empty() || !(pts.back() == q)) pts.push_back(q);
  }
  return pts;
}

// The Hausdorff distance between a polygon of grid points and the fine lines, both ways.
double hausdorff(const std::vector<fontfile::Point>& poly, const Fine& f) {
  std::vector<PathPoint> corners;
  for (const fontfile::Point g : poly) corners.push_back(real(g));
  const SegmentIndex poly_lines(corners);
  auto to_poly = [&](PathPoint p) {
    return poly.size() == 1 ? length(minus(p, corners[0])) : poly_lines.distance(p);
  };
  auto to_fine = [&](PathPoint p) { return f.lines.distance(p); };
  double worst = 0;
  for (const PathPoint& p : f.pts) worst = std::max(worst, to_poly(p));
  for (size_t k = 0; k + 1 < poly.size(); ++k) {
    const PathPoint a = real(poly[k]), b = real(poly[k + 1]);
    const int n = std::max(1, static_cast<int>(std::ceil(length(minus(b, a)) / kFineSpacing)));
    for (int j = 0; j <= n; ++j) {
      const double t = static_cast<double>(j) / n;
      worst = std::max(worst, to_fine({a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)}));
    }
  }
  return worst;
}

// A point where the lines turn back on themselves (by more than 120 degrees) though the path
// does not is a spur the grid left: it goes when the lines stay as close to the path without it.
std::vector<size_t> without_spurs(std::vector<size_t> chain, const std::vector<Node>& nodes,
                                  const Fine& f) {
  auto points = [&](const std::vector<size_t>& c) {
    std::vector<fontfile::Point> pts;
    for (const size_t n : c) pts.push_back(nodes[n].g);
    return pts;
  };
  double cost = -1;
  for (size_t k = 1; k + 1 < chain.size(); ++k) {
    const Node &u = nodes[chain[k - 1]], &v = nodes[chain[k]], &w = nodes[chain[k + 1]];
    if (f.anchor[v.k]) continue;
    const PathPoint a = minus(real(u.g), real(v.g)), b = minus(real(w.g), real(v.g));
    const double la = length(a), lb = length(b);
    if (la == 0 || lb == 0 || (a.x * b.x + a.y * b.y) / (la * lb) < 0.5) continue;
    if (cost < 0) cost = hausdorff(points(chain), f);
    std::vector<size_t> shorter = chain;
    shorter.erase(shorter.begin() + static_cast<std::ptrdiff_t>(k));
    const double without = hausdorff(points(shorter), f);
    if (without <= cost + 1e-9) {
      chain = std::move(shorter);
      cost = without;
      k = 0;
    }
  }
  return chain;
}

// The mirror line of the fine lines across x = axis (or y = axis when !vertical), when they
// have one that the grid shares (a whole or half grid unit).
std::optional<double> mirror_axis(const Fine& f, bool vertical) {
  double lo = std::numeric_limits<double>::infinity(), hi = -lo;
  for (const PathPoint& p : f.pts) {
    lo = std::min(lo, vertical ? p.x : p.y);
    hi = std::max(hi, vertical ? p.x : p.y);
  }
  const double axis = (lo + hi) / 2;
  if (std::abs(2 * axis - std::round(2 * axis)) > 1e-6) return std::nullopt;
  for (const PathPoint& p : f.pts) {
    const PathPoint m = vertical ? PathPoint{2 * axis - p.x, p.y} : PathPoint{p.x, 2 * axis - p.y};
    double best = std::numeric_limits<double>::infinity();
    for (size_t k = 0; k + 1 < f.pts.size() && best > 0.01; ++k)
      best = std::min(best, distance_to_segment(m, f.pts[k], f.pts[k + 1]));
    if (best > 0.01) return std::nullopt;
  }
  return std::round(2 * axis) / 2;
}

// A closed polygon made of its one side of the mirror line and that side's mirror image; empty
// when that side is not one run of points.
std::vector<fontfile::Point> mirrored_loop(const std::vector<fontfile::Point>& loop, double axis,
                                           bool vertical, bool keep_high) {
  const int twice = static_cast<int>(std::lround(2 * axis));
  auto side = [&](fontfile::Point p) {
    const int v = 2 * (vertical ? p.x : p.y);
    return keep_high ? v >= twice : v <= twice;
  };
  auto mirror = [&](fontfile::Point p) {
    return vertical ? fontfile::Point{twice - p.x, p.y} : fontfile::Point{p.x, twice - p.y};
  };
  const size_t n = loop.size() - 1;  // the last is the first again
  size_t start = n, runs = 0;
  for (size_t k = 0; k < n; ++k)
    if (!side(loop[(k + n - 1) % n]) && side(loop[k])) start = k, ++runs;
  if (runs != 1) return {};
  std::vector<fontfile::Point> run;
  for (size_t k = 0; k < n && side(loop[(start + k) % n]); ++k)
    run.push_back(loop[(start + k) % n]);
  std::vector<fontfile::Point> out = run;
  for (size_t k = run.size(); k-- > 0;)
    if (!(out.back() == mirror(run[k]))) out.push_back(mirror(run[k]));
  if (!(out.back() == out.front())) out.push_back(out.front());
  return out;
}

// Points of a smooth loop that lie on the straight line between their neighbours stand for
// nothing; the loop then starts at a point that turns.
std::vector<fontfile::Point> without_straight_points(std::vector<fontfile::Point> loop) {
  auto straight = [](fontfile::Point a, fontfile::Point b, fontfile::Point c) {
    const long cross = long{b.x - a.x} * (c.y - b.y) - long{b.y - a.y} * (c.x - b.x);
    const long dot = long{b.x - a.x} * (c.x - b.x) + long{b.y - a.y} * (c.y - b.y);
    return cross == 0 && dot > 0;
  };
  if (loop.size() < 4) return loop;
  std::vector<fontfile::Point> ring(loop.begin(), loop.end() - 1);
  bool changed = true;
  while (changed && ring.size() > 3) {
    changed = false;
    for (size_t k = 0; k < ring.size(); ++k) {
      const size_t n = ring.size();
      if (straight(ring[(k + n - 1) % n], ring[k], ring[(k + 1) % n])) {
        ring.erase(ring.begin() + static_cast<std::ptrdiff_t>(k));
        changed = true;
        break;
      }
    }
  }
  // The loop starts at its lowest, then leftmost point: the same for a shape and its mirror.
  const auto first = std::min_element(
      ring.begin(), ring.end(), [](auto a, auto b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
  std::rotate(ring.begin(), first, ring.end());
  ring.push_back(ring.front());
  return ring;
}

// A smooth loop with a mirror line the grid shares comes back mirror-symmetric when that costs
// little: each side and its mirror image is tried against the loop as fitted.
std::vector<fontfile::Point> symmetric(std::vector<fontfile::Point> loop, const Fine& f) {
  for (const bool vertical : {true, false}) {
    const std::optional<double> axis = mirror_axis(f, vertical);
    if (!axis) continue;
    const double fitted = hausdorff(loop, f);
    std::vector<fontfile::Point> best;
    double best_cost = fitted + kSymmetrySlack;
    for (const bool high : {true, false}) {
      std::vector<fontfile::Point> m = mirrored_loop(loop, *axis, vertical, high);
      if (m.size() < 3) continue;
      m = without_straight_points(m);
      const double cost = hausdorff(m, f);
      if (cost <= best_cost) best_cost = cost, best = std::move(m);
    }
    if (!best.empty()) loop = std::move(best);
  }
  return loop;
}

}  // namespace

size_t fit_points(const SourceSubpath& subpath) {
  return flattened_size(subpath, kFineTolerance, kFineSpacing);
}

std::vector<fontfile::Point> fit_to_grid(const SourceSubpath& subpath) {
  const Fine f = fine_lines(subpath);
  const std::vector<Node> nodes = candidates(f);
  const std::vector<std::vector<Edge>> into = chords(nodes, f);
  const size_t last = f.pts.size() - 1;
  const bool closed = subpath.end() == subpath.start;
  std::vector<size_t> firsts, lasts;
  for (size_t n = 0; n < nodes.size(); ++n) {
    if (nodes[n].k == 0) firsts.push_back(n);
    if (nodes[n].k == last) lasts.push_back(n);
  }
  std::vector<size_t> chain;
  if (closed) {
    // The loop closes on the grid point it starts from: each start tried.
    double best = std::numeric_limits<double>::infinity();
    for (const size_t s : firsts)
      for (const size_t e : lasts) {
        if (!(nodes[e].g == nodes[s].g)) continue;
        double worst = 0;
        std::vector<size_t> c = best_chain(nodes, into, {s}, {e}, worst);
        if (!c.empty() && worst < best - 1e-9) best = worst, chain = std::move(c);
      }
  } else {
    double worst = 0;
    chain = best_chain(nodes, into, firsts, lasts, worst);
  }
  std::vector<fontfile::Point> pts;
  if (chain.empty()) {
    pts = rounded(f);
  } else {
    chain = without_spurs(chain, nodes, f);
    for (const size_t n : chain)
      if (pts.empty() || !(pts.back() == nodes[n].g)) pts.push_back(nodes[n].g);
  }
  if (f.smooth_loop && pts.size() > 3) pts = symmetric(without_straight_points(pts), f);
  if (pts.size() == 1) pts.push_back(pts[0]);
  return pts;
}

}  // namespace formats
