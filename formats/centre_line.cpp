#include "formats/centre_line.h"

#include <algorithm>
#include <boost/polygon/segment_data.hpp>
#include <boost/polygon/voronoi.hpp>
#include <cmath>
#include <cstdint>
#include <map>
#include <polyclipping/clipper.hpp>

// The medial axis is taken from the Voronoi diagram of the outline's segments (Boost.Polygon)
// rather than from a straight skeleton: the straight skeleton of a flattened curve grows a
// branch from every vertex of it and follows offsets, not distances, so that its lines drift
// off the centre of a round stroke, while the Voronoi diagram's edges are exactly the points
// equally far from two parts of the outline, and the distance to the outline at each of them,
// the stroke's half-width there, is what the pruning needs. Boost's builder takes integer
// coordinates and is robust on them, and it is a header-only library.

namespace formats {

namespace {

namespace bp = boost::polygon;
using Segment = bp::segment_data<int32_t>;
using IntPoint = bp::point_data<int32_t>;
using Diagram = bp::voronoi_diagram<double>;

// Pruning rounds: each removes the branches that have become leaves; real glyphs need two or
// three, and the bound keeps a hostile outline's work linear.
constexpr int kPruneRounds = 12;
// Points sampled on a curved Voronoi edge (a parabola between a corner and a side).
constexpr int kParabolaSamples = 8;
// How fast the distance to the outline grows along a corner's bisector, at the least: the sine
// of half the corner's angle, 0.26 for a corner of 150 degrees.
constexpr double kCornerGrowth = 0.26;

PathPoint minus(PathPoint a, PathPoint b) {
  return {a.x - b.x, a.y - b.y};
}
double dist(PathPoint a, PathPoint b) {
  return std::hypot(a.x - b.x, a.y - b.y);
}

// The filled shape as polygons without crossings, in integer steps of the precision: outer
// contours counter-clockwise, holes clockwise, so that the fill always lies to the left.
ClipperLib::Paths filled(const std::vector<Contour>& outline, double precision) {
  ClipperLib::Paths in;
  for (const Contour& c : outline) {
    ClipperLib::Path p;
    for (const PathPoint& q : c)
      p.push_back({static_cast<ClipperLib::cInt>(std::llround(q.x / precision)),
                   static_cast<ClipperLib::cInt>(std::llround(q.y / precision))});
    if (p.size() >= 3) in.push_back(std::move(p));
  }
  ClipperLib::Clipper clipper;
  clipper.StrictlySimple(true);
  clipper.AddPaths(in, ClipperLib::ptSubject, true);
  ClipperLib::Paths out;
  clipper.Execute(ClipperLib::ctUnion, out, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
  ClipperLib::CleanPolygons(out);
  return out;
}

struct Node {
  PathPoint at;
  double radius = 0;  // the distance to the outline: the stroke's half-width here
};

struct Edge {
  size_t a = 0, b = 0;          // nodes
  std::vector<PathPoint> line;  // from a's point to b's
  std::vector<double> radius;   // the distance to the outline at each point of the line
  double length = 0;
  bool alive = true;
};

struct Graph {
  std::vector<Node> nodes;
  std::vector<Edge> edges;
  std::vector<std::vector<size_t>> at;  // the edges at each node, alive or not

  size_t degree(size_t n) const {
    size_t d = 0;
    for (const size_t e : at[n]) d += edges[e].alive ? size_t{1} : size_t{0};
    return d;
  }
  size_t other(size_t e, size_t n) const { return edges[e].a == n ? edges[e].b : edges[e].a; }
};

class Axis {
 public:
  Axis(const ClipperLib::Paths& polygons, double precision) : precision_(precision) {
    for (const ClipperLib::Path& p : polygons)
      for (size_t k = 0; k < p.size(); ++k) {
        const ClipperLib::IntPoint& u = p[k];
        const ClipperLib::IntPoint& v = p[(k + 1) % p.size()];
        if (u == v) continue;
        segments_.emplace_back(IntPoint(static_cast<int32_t>(u.X), static_cast<int32_t>(u.Y)),
                               IntPoint(static_cast<int32_t>(v.X), static_cast<int32_t>(v.Y)));
      }
    bp::construct_voronoi(segments_.begin(), segments_.end(), &diagram_);
  }

  // The medial axis: the Voronoi edges between two parts of the outline that lie inside it.
  Graph graph() const {
    Graph g;
    std::map<const Diagram::vertex_type*, size_t> ids;
    auto node = [&](const Diagram::vertex_type* v, const Diagram::cell_type& cell) {
      auto [it, fresh] = ids.emplace(v, g.nodes.size());
      if (fresh) {
        const PathPoint p{v->x(), v->y()};
        g.nodes.push_back({scaled(p), distance(cell, p) * precision_});
        g.at.emplace_back();
      }
      return it->second;
    };
    for (const Diagram::edge_type& e : diagram_.edges()) {
      if (!e.is_primary() || !e.is_finite() || &e > e.twin()) continue;  // each once
      if (!inside(e)) continue;
      const size_t a = node(e.vertex0(), *e.cell()), b = node(e.vertex1(), *e.cell());
      if (a == b) continue;
      Edge out{a, b, line(e), {}, 0, true};
      out.radius.push_back(g.nodes[a].radius);
      for (size_t k = 1; k + 1 < out.line.size(); ++k)  // on a parabola: from its focus
        out.radius.push_back(dist(out.line[k], scaled(site_point(point_cell(e)))));
      out.radius.push_back(g.nodes[b].radius);
      for (size_t k = 1; k < out.line.size(); ++k) out.length += dist(out.line[k - 1], out.line[k]);
      g.at[a].push_back(g.edges.size());
      g.at[b].push_back(g.edges.size());
      g.edges.push_back(std::move(out));
    }
    return g;
  }

 private:
  PathPoint scaled(PathPoint p) const { return {p.x * precision_, p.y * precision_}; }

  // The corner of a curved edge's two sites.
  static const Diagram::cell_type& point_cell(const Diagram::edge_type& e) {
    return e.cell()->contains_point() ? *e.cell() : *e.twin()->cell();
  }

  PathPoint site_point(const Diagram::cell_type& c) const {
    const Segment& s = segments_[c.source_index()];
    const IntPoint& p =
        c.source_category() == bp::SOURCE_CATEGORY_SEGMENT_START_POINT ? s.low() : s.high();
    return {static_cast<double>(p.x()), static_cast<double>(p.y())};
  }

  static PathPoint from(const IntPoint& p) {
    return {static_cast<double>(p.x()), static_cast<double>(p.y())};
  }

  // In diagram units: from `p` to the cell's site.
  double distance(const Diagram::cell_type& c, PathPoint p) const {
    if (c.contains_point()) return dist(p, site_point(c));
    const Segment& s = segments_[c.source_index()];
    const PathPoint a = from(s.low()), d = minus(from(s.high()), a), v = minus(p, a);
    const double len2 = d.x * d.x + d.y * d.y;
    const double t = std::clamp((v.x * d.x + v.y * d.y) / len2, 0.0, 1.0);
    return dist(p, {a.x + t * d.x, a.y + t * d.y});
  }

  // Whether `p` lies on the filled side (the left) of the segment.
  bool left_of(const Segment& s, PathPoint p) const {
    const PathPoint a = from(s.low()), d = minus(from(s.high()), a), v = minus(p, a);
    return d.x * v.y - d.y * v.x > 0;
  }

  // The non-zero winding number of the outline round `p`, for the rare edge between two
  // corners, whose side no segment tells.
  bool filled_at(PathPoint p) const {
    int winding = 0;
    for (const Segment& s : segments_) {
      const PathPoint a = from(s.low()), b = from(s.high());
      if (a.y <= p.y) {
        if (b.y > p.y && left_of(s, p)) ++winding;
      } else if (b.y <= p.y && !left_of(s, p)) {
        --winding;
      }
    }
    return winding != 0;
  }

  // An edge lies wholly inside or wholly outside the fill, for no edge crosses the outline:
  // its middle tells which.
  bool inside(const Diagram::edge_type& e) const {
    const PathPoint mid{(e.vertex0()->x() + e.vertex1()->x()) / 2,
                        (e.vertex0()->y() + e.vertex1()->y()) / 2};
    for (const Diagram::cell_type* c : {e.cell(), e.twin()->cell()})
      if (c->contains_segment()) return left_of(segments_[c->source_index()], mid);
    return filled_at(mid);
  }

  // The edge's points, in the outline's units: a straight edge's two ends, or points along a
  // parabola, equally far from a corner (its focus) and a side (its directrix).
  std::vector<PathPoint> line(const Diagram::edge_type& e) const {
    const PathPoint p0{e.vertex0()->x(), e.vertex0()->y()};
    const PathPoint p1{e.vertex1()->x(), e.vertex1()->y()};
    std::vector<PathPoint> pts{scaled(p0)};
    if (e.is_curved()) {
      const Diagram::cell_type* point_cell =
          e.cell()->contains_point() ? e.cell() : e.twin()->cell();
      const Diagram::cell_type* side_cell =
          e.cell()->contains_point() ? e.twin()->cell() : e.cell();
      const PathPoint focus = site_point(*point_cell);
      const Segment& s = segments_[side_cell->source_index()];
      const PathPoint a = from(s.low());
      PathPoint u = minus(from(s.high()), a);
      const double len = std::hypot(u.x, u.y);
      u = {u.x / len, u.y / len};
      PathPoint n{-u.y, u.x};
      const PathPoint fa = minus(focus, a);
      double fy = fa.x * n.x + fa.y * n.y;
      if (fy < 0) {
        n = {-n.x, -n.y};
        fy = -fy;
      }
      const double fx = fa.x * u.x + fa.y * u.y;
      auto along = [&](PathPoint p) {
        const PathPoint v = minus(p, a);
        return v.x * u.x + v.y * u.y;
      };
      const double x0 = along(p0), x1 = along(p1);
      if (fy > 0)
        for (int k = 1; k < kParabolaSamples; ++k) {
          const double x = x0 + (x1 - x0) * k / kParabolaSamples;
          const double y = ((x - fx) * (x - fx) + fy * fy) / (2 * fy);
          pts.push_back(scaled({a.x + u.x * x + n.x * y, a.y + u.y * x + n.y * y}));
        }
    }
    pts.push_back(scaled(p1));
    return pts;
  }

  double precision_;
  std::vector<Segment> segments_;
  Diagram diagram_;
};

// A leaf's branch: the edges from a leaf through nodes of two edges to the node it meets.
struct Branch {
  std::vector<size_t> edges;
  size_t leaf = 0, end = 0;
  double length = 0;
};

Branch branch_from(const Graph& g, size_t leaf) {
  Branch b{{}, leaf, leaf, 0};
  size_t prev_edge = SIZE_MAX;
  for (size_t n = leaf;;) {
    size_t next = SIZE_MAX;
    for (const size_t e : g.at[n])
      if (g.edges[e].alive && e != prev_edge) {
        next = e;
        break;
      }
    if (next == SIZE_MAX) break;
    b.edges.push_back(next);
    b.length += g.edges[next].length;
    n = g.other(next, n);
    prev_edge = next;
    b.end = n;
    if (g.degree(n) != 2 || n == leaf) break;
  }
  return b;
}

// Removes, round by round, the branches that add less beyond the circle of the fork they leave
// than the stroke's half-width there: those that only reach into corners. A fork whose every
// branch goes keeps its point, as a dot.
void prune(Graph& g, std::vector<bool>& dot) {
  for (int round = 0; round < kPruneRounds; ++round) {
    std::map<size_t, std::vector<Branch>> by_fork;
    for (size_t n = 0; n < g.nodes.size(); ++n) {
      if (g.degree(n) != 1) continue;
      Branch b = branch_from(g, n);
      if (g.degree(b.end) < 3) continue;  // a lone stroke: nothing to prune it against
      const double fork = g.nodes[b.end].radius;
      if (b.length + g.nodes[n].radius - fork < fork) by_fork[b.end].push_back(std::move(b));
    }
    if (by_fork.empty()) return;
    for (auto& [fork, branches] : by_fork) {
      if (branches.size() == g.degree(fork)) dot[fork] = true;
      for (const Branch& b : branches)
        for (const size_t e : b.edges) g.edges[e].alive = false;
    }
  }
}

// A chain: the edges between two nodes that are not of two edges, or a closed loop.
struct Chain {
  std::vector<PathPoint> line;
  std::vector<double> radius;  // at each point of the line
  size_t a = 0, b = 0;
};

std::vector<Chain> chains(const Graph& g) {
  std::vector<Chain> out;
  std::vector<bool> used(g.edges.size(), false);
  auto walk = [&](size_t start, size_t first) {
    Chain c{{g.nodes[start].at}, {g.nodes[start].radius}, start, start};
    size_t n = start, e = first;
    while (true) {
      used[e] = true;
      const Edge& edge = g.edges[e];
      if (edge.a == n) {
        c.line.insert(c.line.end(), edge.line.begin() + 1, edge.line.end());
        c.radius.insert(c.radius.end(), edge.radius.begin() + 1, edge.radius.end());
      } else {
        c.line.insert(c.line.end(), edge.line.rbegin() + 1, edge.line.rend());
        c.radius.insert(c.radius.end(), edge.radius.rbegin() + 1, edge.radius.rend());
      }
      n = g.other(e, n);
      if (g.degree(n) != 2 || n == start) break;
      size_t next = SIZE_MAX;
      for (const size_t f : g.at[n])
        if (g.edges[f].alive && !used[f]) next = f;
      if (next == SIZE_MAX) break;
      e = next;
    }
    c.b = n;
    out.push_back(std::move(c));
  };
  for (size_t n = 0; n < g.nodes.size(); ++n)
    if (g.degree(n) != 2)
      for (const size_t e : g.at[n])
        if (g.edges[e].alive && !used[e]) walk(n, e);
  for (size_t e = 0; e < g.edges.size(); ++e)  // loops without a fork: an o
    if (g.edges[e].alive && !used[e]) walk(g.edges[e].a, e);
  return out;
}

// Cuts off the end of a chain at a free end (a node of one chain) where it runs into a corner of
// a square or slanted stroke end: the stretch where the distance to the outline grows steadily
// from the end inward, as it does along a corner's bisector, not along a stroke. A round end
// keeps its full width to the end, and a stroke that tapers grows slowly: both are kept.
void trim_end(Chain& c, bool at_a) {
  if (!at_a) {
    std::reverse(c.line.begin(), c.line.end());
    std::reverse(c.radius.begin(), c.radius.end());
  }
  double total = 0;
  for (size_t k = 1; k < c.line.size(); ++k) total += dist(c.line[k - 1], c.line[k]);
  size_t cut = 0;
  for (double gone = 0; cut + 2 < c.line.size(); ++cut) {
    const double step = dist(c.line[cut], c.line[cut + 1]);
    if (gone + step > total / 2) break;
    if (step > 0 && c.radius[cut + 1] - c.radius[cut] < kCornerGrowth * step) break;
    gone += step;
  }
  c.line.erase(c.line.begin(), c.line.begin() + static_cast<ptrdiff_t>(cut));
  c.radius.erase(c.radius.begin(), c.radius.begin() + static_cast<ptrdiff_t>(cut));
  if (!at_a) {
    std::reverse(c.line.begin(), c.line.end());
    std::reverse(c.radius.begin(), c.radius.end());
  }
}

// The direction a chain leaves a node by, seen from some way along it (the stroke's half-width)
// so that the little turns at the fork itself do not count.
PathPoint leaving(const Chain& c, bool from_a, double reach) {
  const size_t n = c.line.size();
  auto pt = [&](size_t k) { return from_a ? c.line[k] : c.line[n - 1 - k]; };
  double gone = 0;
  size_t k = 1;
  for (; k + 1 < n && gone < reach; ++k) gone += dist(pt(k - 1), pt(k));
  const PathPoint d = minus(pt(k), pt(0));
  const double len = std::hypot(d.x, d.y);
  return len > 0 ? PathPoint{d.x / len, d.y / len} : PathPoint{};
}

// A run as the chains it follows, each forward or backward.
using Trail = std::vector<std::pair<size_t, bool>>;

// Joins the chains into runs: at each fork the two chain ends that continue most nearly straight
// are paired, then the next two; a run follows pairs until an end left unpaired. Loops left over
// are spliced into a run that passes through one of their nodes.
std::vector<Trail> trails(const Graph& g, const std::vector<Chain>& cs) {
  // The end of chain c at its a (2c) or b (2c + 1), paired with another end or none.
  std::vector<size_t> partner(cs.size() * 2, SIZE_MAX);
  std::map<size_t, std::vector<size_t>> ends;
  for (size_t c = 0; c < cs.size(); ++c) {
    ends[cs[c].a].push_back(2 * c);
    ends[cs[c].b].push_back(2 * c + 1);
  }
  for (auto& [node, list] : ends) {
    if (list.size() < 2 || (list.size() == 2 && list[0] / 2 == list[1] / 2)) continue;
    const double reach = g.nodes[node].radius;
    std::vector<PathPoint> dir;
    for (const size_t e : list) dir.push_back(leaving(cs[e / 2], e % 2 == 0, reach));
    std::vector<bool> taken(list.size(), false);
    for (size_t left = list.size(); left >= 2; left -= 2) {
      double best = 2;
      size_t bi = 0, bj = 0;
      for (size_t i = 0; i < list.size(); ++i)
        for (size_t j = i + 1; j < list.size(); ++j) {
          if (taken[i] || taken[j]) continue;
          const double straight = dir[i].x * dir[j].x + dir[i].y * dir[j].y;  // -1: straight on
          if (straight < best) best = straight, bi = i, bj = j;
        }
      if (best > 1.5) break;
      taken[bi] = taken[bj] = true;
      partner[list[bi]] = list[bj];
      partner[list[bj]] = list[bi];
    }
  }
  std::vector<bool> used(cs.size(), false);
  std::vector<Trail> out;
  auto follow = [&](size_t end) {  // from a chain end on, along pairs
    Trail t;
    while (!used[end / 2]) {
      used[end / 2] = true;
      t.push_back({end / 2, end % 2 == 0});
      const size_t far = end ^ 1;  // the chain's other end
      if (partner[far] == SIZE_MAX) break;
      end = partner[far];
    }
    return t;
  };
  for (size_t e = 0; e < partner.size(); ++e)
    if (partner[e] == SIZE_MAX && !used[e / 2]) out.push_back(follow(e));
  std::vector<Trail> loops;
  for (size_t c = 0; c < cs.size(); ++c)
    if (!used[c]) loops.push_back(follow(2 * c));
  auto start_node = [&](const std::pair<size_t, bool>& step) {
    return step.second ? cs[step.first].a : cs[step.first].b;
  };
  for (Trail& loop : loops) {
    bool spliced = false;
    for (Trail& t : out) {
      for (size_t k = 0; k <= t.size() && !spliced; ++k) {
        const size_t at = k < t.size()
                              ? start_node(t[k])
                              : (t.back().second ? cs[t.back().first].b : cs[t.back().first].a);
        for (size_t r = 0; r < loop.size() && !spliced; ++r)
          if (start_node(loop[r]) == at) {
            std::rotate(loop.begin(), loop.begin() + static_cast<ptrdiff_t>(r), loop.end());
            t.insert(t.begin() + static_cast<ptrdiff_t>(k), loop.begin(), loop.end());
            spliced = true;
          }
      }
      if (spliced) break;
    }
    if (!spliced) out.push_back(std::move(loop));
  }
  return out;
}

}  // namespace

Result<CentreLines> centre_lines(const std::vector<Contour>& outline, double precision) {
  size_t points = 0;
  for (const Contour& c : outline) {
    points += c.size();
    for (const PathPoint& p : c)
      if (!(std::abs(p.x / precision) < 16777216 && std::abs(p.y / precision) < 16777216))
        return Error{"", "a point lies too far out to measure"};
  }
  if (points > kMaxCentreLinePoints)
    return Error{"", "its outline has " + std::to_string(points) + " points, more than " +
                         std::to_string(kMaxCentreLinePoints)};
  const ClipperLib::Paths polygons = filled(outline, precision);
  if (polygons.empty()) return Error{"", "its outline encloses no area"};
  Graph g = Axis(polygons, precision).graph();
  std::vector<bool> dot(g.nodes.size(), false);
  prune(g, dot);
  CentreLines result;
  for (const Node& n : g.nodes) result.width = std::max(result.width, 2 * n.radius);
  std::vector<Chain> cs = chains(g);
  for (Chain& c : cs) {
    if (c.a == c.b) continue;  // a loop
    if (g.degree(c.a) == 1) trim_end(c, true);
    if (g.degree(c.b) == 1) trim_end(c, false);
  }
  for (const Trail& t : trails(g, cs)) {
    std::vector<PathPoint> run;
    for (const auto& [c, forward] : t) {
      const std::vector<PathPoint>& line = cs[c].line;
      if (forward)
        run.insert(run.end(), line.begin() + (run.empty() ? 0 : 1), line.end());
      else
        run.insert(run.end(), line.rbegin() + (run.empty() ? 0 : 1), line.rend());
    }
    if (run.size() >= 2) result.runs.push_back(std::move(run));
  }
  for (size_t n = 0; n < g.nodes.size(); ++n)
    if (dot[n] && g.degree(n) == 0) result.runs.push_back({g.nodes[n].at, g.nodes[n].at});
  if (result.runs.empty()) return Error{"", "its outline has no centre line"};
  return result;
}

}  // namespace formats
