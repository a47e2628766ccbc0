#include "formats/outline_font.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <optional>
#include <polyclipping/clipper.hpp>
#include <string>
#include <utility>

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

namespace {

// The union's contours as TrueType wants them.
std::vector<Contour> contours_of(const ClipperLib::Paths& united) {
  std::vector<Contour> out;
  for (const ClipperLib::Path& path : united) {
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

size_t points_of(const std::vector<Contour>& contours) {
  size_t n = 0;
  for (const Contour& c : contours) n += c.size();
  return n;
}

// The grid's staircase counted as it is made stays within a glyph's points; its contours, once
// united, may still have a few more.
Result<std::vector<Contour>> fitting(std::vector<Contour> contours) {
  const size_t n = points_of(contours);
  if (n > kMostGlyphPoints)
    return Error{"", "the outline has " + std::to_string(n) + " points, more than the " +
                         std::to_string(kMostGlyphPoints) + " of a TrueType glyph"};
  return contours;
}

// ---- on a grid of font units ------------------------------------------------------------------

// One piece of the pen's shape: the segment A B widened by the pen (a disc when A is B).
struct Piece {
  PenPoint a, b;
};

std::vector<Piece> pieces_of(const std::vector<PenPath>& paths) {
  std::vector<Piece> out;
  for (const PenPath& path : paths) {
    if (path.size() == 1) out.push_back({path[0], path[0]});
    for (size_t k = 1; k < path.size(); ++k) out.push_back({path[k - 1], path[k]});
  }
  return out;
}

struct PieceBox {
  double x0, y0, x1, y1;
};

PieceBox box_of(const Piece& p, double r) {
  return {std::min(p.a.x, p.b.x) - r, std::min(p.a.y, p.b.y) - r, std::max(p.a.x, p.b.x) + r,
          std::max(p.a.y, p.b.y) + r};
}

// The pairs of pieces whose boxes overlap, counted up to a little past LIMIT: the exact union's
// work grows with them (each such pair may cross), so a glyph of a few thousand long lines costs
// seconds. Boxes that are near in X only count a fraction, so that looking stays bounded too.
size_t overlapping_pairs(const std::vector<Piece>& pieces, double r, size_t limit) {
  std::vector<PieceBox> boxes;
  boxes.reserve(pieces.size());
  for (const Piece& p : pieces) boxes.push_back(box_of(p, r));
  std::sort(boxes.begin(), boxes.end(),
            [](const PieceBox& a, const PieceBox& b) { return a.x0 < b.x0; });
  size_t pairs = 0, looked = 0;
  for (size_t i = 0; i < boxes.size(); ++i)
    for (size_t j = i + 1; j < boxes.size() && boxes[j].x0 <= boxes[i].x1; ++j) {
      if (boxes[j].y0 <= boxes[i].y1 && boxes[i].y0 <= boxes[j].y1) ++pairs;
      if (pairs > limit || ++looked > 8 * limit) return limit + 1;
    }
  return pairs;
}

// A piece widened by R: the two end discs and the band between them, its corners in order.
struct WidePiece {
  PenPoint a, b;
  std::array<PenPoint, 4> band;
  bool has_band = false;
};

WidePiece widened_piece(const Piece& p, double r) {
  WidePiece w{p.a, p.b, {}, false};
  const double dx = p.b.x - p.a.x, dy = p.b.y - p.a.y, length = std::hypot(dx, dy);
  if (length > 0) {
    const double nx = -dy / length * r, ny = dx / length * r;
    w.band = {{{p.a.x + nx, p.a.y + ny},
               {p.b.x + nx, p.b.y + ny},
               {p.b.x - nx, p.b.y - ny},
               {p.a.x - nx, p.a.y - ny}}};
    w.has_band = true;
  }
  return w;
}

// Where the horizontal line at Y crosses the widened piece: the hull of where it crosses the
// discs and the band, which is the crossing itself, the piece being convex. False when the
// line misses it.
bool crossing(const WidePiece& p, double r, double y, double& lo, double& hi) {
  lo = INFINITY;
  hi = -INFINITY;
  auto disc = [&](const PenPoint& c) {
    const double dy = y - c.y;
    if (std::fabs(dy) > r) return;
    const double half = std::sqrt(r * r - dy * dy);
    lo = std::min(lo, c.x - half);
    hi = std::max(hi, c.x + half);
  };
  disc(p.a);
  disc(p.b);
  if (p.has_band)
    for (size_t k = 0; k < 4; ++k) {
      const PenPoint& u = p.band[k];
      const PenPoint& v = p.band[(k + 1) % 4];
      if ((u.y - y) * (v.y - y) > 0 || u.y == v.y) continue;
      const double x = u.x + (y - u.y) * (v.x - u.x) / (v.y - u.y);
      lo = std::min(lo, x);
      hi = std::max(hi, x);
    }
  return lo <= hi;
}

// A run of cells in a row, first and last column, and since which row it has stood unchanged.
struct Run {
  int64_t first, last, since;
};

// The columns of the glyph's cells, and a count for each, kept from row to row.
struct Columns {
  int64_t first = 0;
  std::vector<int32_t> count;  // the change in cover at each column, for a crowded row
};

// The cells of one row whose centres lie in the shape, as runs of columns in order. A crowded
// row adds up how many pieces begin and end at each column, rather than sorting them.
std::vector<Run> row_runs(const std::vector<WidePiece>& pieces, const std::vector<size_t>& active,
                          double r, double cell, int64_t row, Columns& columns) {
  const double y = (static_cast<double>(row) + 0.5) * cell;
  std::vector<std::pair<int64_t, int64_t>> spans;
  spans.reserve(active.size());
  for (const size_t k : active) {
    double lo = 0, hi = 0;
    if (!crossing(pieces[k], r, y, lo, hi)) continue;
    const auto first = static_cast<int64_t>(std::ceil(lo / cell - 0.5));
    const auto last = static_cast<int64_t>(std::floor(hi / cell - 0.5));
    if (first <= last) spans.emplace_back(first, last);
  }
  std::vector<Run> runs;
  if (spans.size() * 16 > columns.count.size()) {
    for (const auto& [first, last] : spans) {
      ++columns.count[static_cast<size_t>(first - columns.first)];
      --columns.count[static_cast<size_t>(last + 1 - columns.first)];
    }
    int32_t cover = 0;
    for (size_t i = 0; i < columns.count.size(); ++i) {
      const int32_t before = cover;
      cover += columns.count[i];
      columns.count[i] = 0;
      const int64_t column = columns.first + static_cast<int64_t>(i);
      if (before == 0 && cover > 0) runs.push_back({column, column, row});
      if (before > 0 && cover == 0) runs.back().last = column - 1;
    }
    return runs;
  }
  std::sort(spans.begin(), spans.end());
  for (const auto& [first, last] : spans) {
    if (!runs.empty() && first <= runs.back().last + 1)
      runs.back().last = std::max(runs.back().last, last);
    else
      runs.push_back({first, last, row});
  }
  return runs;
}

// The boundary of the cells, as edges with the inside on their left (outer contours
// counterclockwise, as the union gives them), in cells; a run's sides grow up row by row.
class CellBoundary {
 public:
  struct Edge {
    int64_t x0, y0, x1, y1;
  };

  // The runs of row ROW, after those of the row below (BELOW, empty after empty rows).
  void add_row(const std::vector<Run>& below, const std::vector<Run>& runs, int64_t row) {
    horizontal(below, runs, row);
    std::vector<std::pair<size_t, size_t>> sides;
    sides.reserve(runs.size());
    size_t i = 0;
    for (const Run& run : runs) {
      while (i < below.size() && below[i].first < run.first) ++i;
      // A side that stands where the row below had one goes on upward: no edge meets it here.
      size_t left = 0, right = 0;
      if (i < below.size() && below[i].first == run.first) {
        left = sides_[i].first;
        edges_[left].y0 = row + 1;
      } else {
        left = edges_.size();
        edges_.push_back({run.first, row + 1, run.first, row});
      }
      size_t j = i;
      while (j < below.size() && below[j].last < run.last) ++j;
      if (j < below.size() && below[j].last == run.last) {
        right = sides_[j].second;
        edges_[right].y1 = row + 1;
      } else {
        right = edges_.size();
        edges_.push_back({run.last + 1, row, run.last + 1, row + 1});
      }
      sides.emplace_back(left, right);
    }
    sides_ = std::move(sides);
  }

  size_t horizontal_edges() const { return horizontal_; }

  // The edges joined into contours, in font units; where two contours touch at a corner each
  // turns left, so that they stay apart.
  ClipperLib::Paths contours(int64_t cell) const {
    std::vector<size_t> by_start(edges_.size());
    for (size_t k = 0; k < by_start.size(); ++k) by_start[k] = k;
    auto start_less = [this](size_t a, size_t b) {
      return std::pair(edges_[a].x0, edges_[a].y0) < std::pair(edges_[b].x0, edges_[b].y0);
    };
    std::sort(by_start.begin(), by_start.end(), start_less);
    auto next = [&](size_t e) {
      const Edge& in = edges_[e];
      const auto at = std::lower_bound(by_start.begin(), by_start.end(), std::pair(in.x1, in.y1),
                                       [this](size_t k, const std::pair<int64_t, int64_t>& v) {
                                         return std::pair(edges_[k].x0, edges_[k].y0) < v;
                                       });
      if (at + 1 == by_start.end() || edges_[*(at + 1)].x0 != in.x1 ||
          edges_[*(at + 1)].y0 != in.y1)
        return *at;
      const int64_t dx = sign(in.x1 - in.x0), dy = sign(in.y1 - in.y0);
      const Edge& first = edges_[*at];
      return sign(first.x1 - first.x0) == -dy && sign(first.y1 - first.y0) == dx ? *at : *(at + 1);
    };
    ClipperLib::Paths out;
    std::vector<bool> used(edges_.size(), false);
    for (size_t start = 0; start < edges_.size(); ++start) {
      if (used[start]) continue;
      ClipperLib::Path path;
      for (size_t e = start; !used[e]; e = next(e)) {
        used[e] = true;
        path.emplace_back(edges_[e].x0 * cell, edges_[e].y0 * cell);
      }
      out.push_back(std::move(path));
    }
    return out;
  }

 private:
  static int64_t sign(int64_t v) { return (v > 0) - (v < 0); }

  // Along the line between the rows, the stretches covered on one side only: the inside above
  // runs rightward, below leftward.
  void horizontal(const std::vector<Run>& below, const std::vector<Run>& above, int64_t row) {
    std::vector<int64_t> cuts;
    for (const Run& r : below) cuts.insert(cuts.end(), {r.first, r.last + 1});
    for (const Run& r : above) cuts.insert(cuts.end(), {r.first, r.last + 1});
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
    auto covered = [](const std::vector<Run>& runs, size_t& i, int64_t x) {
      while (i < runs.size() && runs[i].last < x) ++i;
      return i < runs.size() && runs[i].first <= x;
    };
    size_t ib = 0, ia = 0;
    int kind = 0;  // 1: above only, -1: below only
    int64_t from = 0;
    for (size_t k = 0; k + 1 < cuts.size(); ++k) {
      const bool b = covered(below, ib, cuts[k]), a = covered(above, ia, cuts[k]);
      const int now = a == b ? 0 : a ? 1 : -1;
      if (now != kind) {
        close(kind, from, cuts[k], row);
        kind = now;
        from = cuts[k];
      }
    }
    if (!cuts.empty()) close(kind, from, cuts.back(), row);
  }

  void close(int kind, int64_t from, int64_t to, int64_t row) {
    if (kind == 0) return;
    ++horizontal_;
    if (kind > 0)
      edges_.push_back({from, row, to, row});
    else
      edges_.push_back({to, row, from, row});
  }

  std::vector<Edge> edges_;
  std::vector<std::pair<size_t, size_t>> sides_;  // each run's left and right edges, row before
  size_t horizontal_ = 0;
};

// Whether the exact union costs no more than MOST pairs and no more work than BOUNDS has left;
// the work is spent then, even where its outline turns out not to fit.
bool take_exact(const std::vector<Piece>& pieces, double pen_width, OutlineBounds& bounds,
                size_t most) {
  const size_t own = kExactWorkOfAPiece * pieces.size();
  if (pieces.size() > kMostPiecesForTheExactUnion || own > bounds.exact_work) return false;
  most = std::min(bounds.exact_work - own, most);
  const size_t pairs = overlapping_pairs(pieces, pen_width / 2, most);
  if (pairs > most) return false;
  bounds.exact_work -= own + pairs;
  return true;
}

int32_t cell_of(const OutlineBounds& bounds, double pen_width) {
  return bounds.cell > 0 ? bounds.cell : grid_cell(pen_width);
}

// The exact outline, where it fits a glyph.
std::optional<PenOutline> fitting_exact(const std::vector<PenPath>& paths, double pen_width) {
  std::vector<Contour> exact = stroke_outline(paths, pen_width);
  if (points_of(exact) > kMostGlyphPoints) return std::nullopt;
  return PenOutline{std::move(exact), 0};
}

// Where the grid's staircase is too many points for a glyph (or its rows too much work), the
// exact outline, if it costs no more pairs than BOUNDS has left (and was not made already,
// EXACT_MADE), may still fit: lines that cross often but not densely leave holes whose exact
// edges are few. Else a coarser grid: each doubling of the cell about halves the staircase's
// corners and fills the holes smaller than a cell, up to a cell as wide as the pen, past which a
// line would fall apart.
Result<PenOutline> instead_of_grid(const std::vector<PenPath>& paths, double pen_width,
                                   const Error& grid_failed, OutlineBounds& bounds,
                                   bool exact_made = false) {
  if (!exact_made && take_exact(pieces_of(paths), pen_width, bounds, kMostOverlappingPiecesAtAll))
    if (auto exact = fitting_exact(paths, pen_width)) return *exact;
  for (int32_t cell = 2 * cell_of(bounds, pen_width); cell <= pen_width; cell *= 2)
    if (auto coarser = grid_outline(paths, pen_width, cell); coarser.ok())
      return PenOutline{std::move(coarser).value(), cell};
  return grid_failed;
}

}  // namespace

std::vector<Contour> stroke_outline(const std::vector<PenPath>& paths, double pen_width) {
  if (paths.empty() || !(pen_width > 0)) return {};
  return contours_of(rounded_union(widened(paths, pen_width / 2)));
}

int32_t finest_cell(double pen_width, int units_per_em) {
  return std::max(grid_cell(pen_width), (units_per_em + 999) / 1000);
}

int32_t grid_cell(double pen_width) {
  // A cell's corner lies within 0.7072 of a cell's centre inside the shape and of one outside.
  const double bound = 1 + 0.02 * pen_width / 2;
  return std::max<int32_t>(1, static_cast<int32_t>(std::floor(bound / 0.7072)));
}

Result<std::vector<Contour>> grid_outline(const std::vector<PenPath>& paths, double pen_width,
                                          int32_t cell) {
  if (paths.empty() || !(pen_width > 0)) return std::vector<Contour>{};
  const double r = pen_width / 2;
  if (cell <= 0) cell = grid_cell(pen_width);
  const auto c = static_cast<double>(cell);
  const std::vector<Piece> pieces = pieces_of(paths);
  // The rows each piece crosses, and the work of them all, counted before any is done.
  std::vector<std::pair<int64_t, int64_t>> rows(pieces.size());
  std::vector<WidePiece> wide;
  wide.reserve(pieces.size());
  double work = 0, x0 = INFINITY, x1 = -INFINITY;
  for (size_t k = 0; k < pieces.size(); ++k) {
    const PieceBox b = box_of(pieces[k], r);
    rows[k] = {static_cast<int64_t>(std::ceil(b.y0 / c - 0.5)),
               static_cast<int64_t>(std::floor(b.y1 / c - 0.5))};
    work += static_cast<double>(rows[k].second - rows[k].first + 1);
    x0 = std::min(x0, b.x0);
    x1 = std::max(x1, b.x1);
    wide.push_back(widened_piece(pieces[k], r));
  }
  if (work > kMostGridCrossings)
    return Error{"", "its " + std::to_string(pieces.size()) + " pen pieces cross " +
                         std::to_string(static_cast<int64_t>(work)) + " rows of " +
                         std::to_string(cell) +
                         " font units, more than can be outlined in bounded time"};
  Columns columns;
  columns.first = static_cast<int64_t>(std::floor(x0 / c)) - 1;
  columns.count.assign(
      static_cast<size_t>(static_cast<int64_t>(std::ceil(x1 / c)) + 2 - columns.first), 0);
  std::vector<size_t> order(pieces.size());
  for (size_t k = 0; k < order.size(); ++k) order[k] = k;
  std::sort(order.begin(), order.end(),
            [&rows](size_t a, size_t b) { return rows[a].first < rows[b].first; });

  CellBoundary boundary;
  std::vector<Run> below;  // the runs of the row before
  std::vector<size_t> active;
  size_t next = 0;
  int64_t row = order.empty() ? 0 : rows[order[0]].first;
  while (next < order.size() || !active.empty() || !below.empty()) {
    while (next < order.size() && rows[order[next]].first <= row) active.push_back(order[next++]);
    for (size_t k = 0; k < active.size();)
      if (rows[active[k]].second < row) {
        active[k] = active.back();
        active.pop_back();
      } else {
        ++k;
      }
    std::vector<Run> runs = row_runs(wide, active, r, c, row, columns);
    boundary.add_row(below, runs, row);
    // Every horizontal edge gives two corners: past a glyph's points, stop early.
    if (2 * boundary.horizontal_edges() > kMostGlyphPoints)
      return Error{"", "the outline has more than " + std::to_string(kMostGlyphPoints) +
                           " points, more than a TrueType glyph holds"};
    below = std::move(runs);
    if (active.empty() && below.empty() && next < order.size())
      row = rows[order[next]].first;  // a gap of empty rows
    else
      ++row;
  }
  return fitting(contours_of(boundary.contours(cell)));
}

// ---- glyphs that share most of their lines ---------------------------------------------------

struct GridSequence::Canvas {
  double r = 0, cell = 1;
  int64_t first_row = 0, first_column = 0;
  size_t rows = 0, columns = 0;
  std::vector<int32_t> change;   // by row, the change in cover at each column and one past
  std::vector<int32_t> crossed;  // by row, how many pieces cross it
  std::vector<Piece> pieces;     // the finest grid's: the pieces counted in, in their glyph's order
  std::vector<bool> changed;     // by row, whether its runs must be made again
  std::vector<std::vector<Run>> runs;

  static std::unique_ptr<Canvas> made(double pen_width, double lo, double hi, int32_t cell);

  bool holds(const std::vector<Piece>& all) const {
    const double lo = static_cast<double>(first_row + 1) * cell + r;
    const double hi = static_cast<double>(first_row + static_cast<int64_t>(rows) - 1) * cell - r;
    for (const Piece& p : all)
      for (const PenPoint& q : {p.a, p.b})
        if (!(q.x >= lo && q.x <= hi && q.y >= lo && q.y <= hi)) return false;
    return true;
  }

  // Counts PIECE in (STEP 1) or out (-1) of every row it crosses.
  void count(const Piece& piece, int32_t step) {
    const WidePiece w = widened_piece(piece, r);
    const PieceBox b = box_of(piece, r);
    const auto lo = static_cast<int64_t>(std::ceil(b.y0 / cell - 0.5));
    const auto hi = static_cast<int64_t>(std::floor(b.y1 / cell - 0.5));
    for (int64_t row = lo; row <= hi; ++row) {
      double x0 = 0, x1 = 0;
      if (!crossing(w, r, (static_cast<double>(row) + 0.5) * cell, x0, x1)) continue;
      const auto first = static_cast<int64_t>(std::ceil(x0 / cell - 0.5));
      const auto last = static_cast<int64_t>(std::floor(x1 / cell - 0.5));
      if (first > last) continue;
      const auto at = static_cast<size_t>(row - first_row) * (columns + 1);
      change[at + static_cast<size_t>(first - first_column)] += step;
      change[at + static_cast<size_t>(last + 1 - first_column)] -= step;
      crossed[static_cast<size_t>(row - first_row)] += step;
      changed[static_cast<size_t>(row - first_row)] = true;
    }
  }

  // The runs of row J, made again only when a piece was counted in or out of it.
  const std::vector<Run>& runs_of(size_t j) {
    if (!changed[j]) return runs[j];
    changed[j] = false;
    std::vector<Run>& out = runs[j];
    out.clear();
    if (crossed[j] == 0) return out;
    const auto row = first_row + static_cast<int64_t>(j);
    int32_t cover = 0;
    const int32_t* c = &change[j * (columns + 1)];
    for (size_t i = 0; i <= columns; ++i) {
      const int32_t before = cover;
      cover += c[i];
      const int64_t column = first_column + static_cast<int64_t>(i);
      if (before == 0 && cover > 0) out.push_back({column, column, row});
      if (before > 0 && cover == 0) out.back().last = column - 1;
    }
    return out;
  }

  Result<std::vector<Contour>> outline() {
    CellBoundary boundary;
    const std::vector<Run> none;
    const std::vector<Run>* below = &none;
    for (size_t j = 0; j <= rows; ++j) {
      const std::vector<Run>& here = j < rows ? runs_of(j) : none;
      if (here.empty() && below->empty()) continue;
      boundary.add_row(*below, here, first_row + static_cast<int64_t>(j));
      if (2 * boundary.horizontal_edges() > kMostGlyphPoints)
        return Error{"", "the outline has more than " + std::to_string(kMostGlyphPoints) +
                             " points, more than a TrueType glyph holds"};
      below = &here;
    }
    return fitting(contours_of(boundary.contours(static_cast<int64_t>(cell))));
  }
};

namespace {

// The rows (and columns) of a sequence's grid of CELL from LO to HI, and the first.
std::pair<int64_t, size_t> sequence_rows(double pen_width, double lo, double hi, int32_t cell) {
  const double r = pen_width / 2;
  // A cell to spare each way, so that a point on LO or HI is held whatever the rounding.
  const auto first = static_cast<int64_t>(std::floor((lo - r) / cell)) - 2;
  const auto last = static_cast<int64_t>(std::ceil((hi + r) / cell)) + 2;
  return {first, static_cast<size_t>(last - first + 1)};
}

}  // namespace

double GridSequence::cells(double pen_width, double lo, double hi, int32_t cell) {
  if (cell <= 0) cell = grid_cell(pen_width);
  const auto n = static_cast<double>(sequence_rows(pen_width, lo, hi, cell).second);
  return n * n;
}

std::unique_ptr<GridSequence::Canvas> GridSequence::Canvas::made(double pen_width, double lo,
                                                                 double hi, int32_t cell) {
  const auto [first, n] = sequence_rows(pen_width, lo, hi, cell);
  auto canvas = std::make_unique<Canvas>();
  canvas->r = pen_width / 2;
  canvas->cell = cell;
  canvas->first_row = canvas->first_column = first;
  canvas->rows = canvas->columns = n;
  canvas->change.assign(n * (n + 1), 0);
  canvas->crossed.assign(n, 0);
  canvas->changed.assign(n, false);
  canvas->runs.assign(n, {});
  return canvas;
}

GridSequence::GridSequence(double pen_width, double lo, double hi, OutlineBounds bounds)
    : pen_width_(pen_width), lo_(lo), hi_(hi), bounds_(bounds) {
  const int32_t cell = cell_of(bounds, pen_width);
  if (!(pen_width > 0) || cells(pen_width, lo, hi, cell) > kMostSequenceCells) return;
  canvases_.push_back(Canvas::made(pen_width, lo, hi, cell));
}

GridSequence::~GridSequence() = default;

Result<PenOutline> GridSequence::next(const std::vector<PenPath>& paths) {
  std::vector<Piece> pieces = pieces_of(paths);
  if (canvases_.empty() || !canvases_[0]->holds(pieces))
    return bounded_stroke_outline(paths, pen_width_, bounds_);
  const bool exact_made = take_exact(pieces, pen_width_, bounds_, kMostOverlappingPieces);
  if (exact_made)
    if (auto exact = fitting_exact(paths, pen_width_)) return *exact;
  if (!counted(paths)) return bounded_stroke_outline(paths, pen_width_, bounds_);
  auto contours = canvases_[0]->outline();
  if (contours.ok())
    return PenOutline{std::move(contours).value(), static_cast<int32_t>(canvases_[0]->cell)};
  // As instead_of_grid, but each coarser grid kept, and counted only where the glyphs differ.
  if (!exact_made && take_exact(pieces, pen_width_, bounds_, kMostOverlappingPiecesAtAll))
    if (auto exact = fitting_exact(paths, pen_width_)) return *exact;
  for (size_t level = 1;; ++level) {
    const int32_t cell = static_cast<int32_t>(canvases_[0]->cell) << level;
    if (cell > pen_width_) break;
    if (level == canvases_.size()) {
      canvases_.push_back(Canvas::made(pen_width_, lo_, hi_, cell));
      for (const Piece& p : pieces) canvases_.back()->count(p, 1);
    }
    if (auto coarser = canvases_[level]->outline(); coarser.ok())
      return PenOutline{std::move(coarser).value(), cell};
  }
  return contours.error();
}

// Counts the pieces of PATHS in on every grid kept: only those outside the stretch they share with
// the glyph before are counted out and in. The stretch: a definition entered a few words later
// starts a few pieces into the one before (its first piece may differ, drawn from the origin), and
// both may be cut short at the kept strokes' limit, each at its own place. False, counting nothing,
// where that would cross too many rows.
bool GridSequence::counted(const std::vector<PenPath>& paths) {
  std::vector<Piece> pieces = pieces_of(paths);
  std::vector<Piece>& had = canvases_[0]->pieces;
  auto same = [](const Piece& p, const Piece& q) {
    return p.a.x == q.a.x && p.a.y == q.a.y && p.b.x == q.b.x && p.b.y == q.b.y;
  };
  size_t from_had = 0, from_new = 0, shared = 0;
  for (size_t i = 0; i < std::min<size_t>(pieces.size(), 4) && shared == 0; ++i)
    for (size_t j = 0; j < std::min<size_t>(had.size(), 4096); ++j) {
      if (!same(had[j], pieces[i])) continue;
      size_t n = 0;
      while (j + n < had.size() && i + n < pieces.size() && same(had[j + n], pieces[i + n])) ++n;
      if (n > shared) {
        from_had = j;
        from_new = i;
        shared = n;
      }
      break;
    }
  auto outside = [shared](size_t size, size_t from) {
    std::vector<size_t> out;
    for (size_t k = 0; k < size; ++k)
      if (k < from || k >= from + shared) out.push_back(k);
    return out;
  };
  const std::vector<size_t> gone = outside(had.size(), from_had);
  const std::vector<size_t> added = outside(pieces.size(), from_new);
  const double r = pen_width_ / 2, cell = canvases_[0]->cell;
  double work = 0;
  for (const size_t k : gone) work += (box_of(had[k], r).y1 - box_of(had[k], r).y0) / cell;
  for (const size_t k : added) work += (box_of(pieces[k], r).y1 - box_of(pieces[k], r).y0) / cell;
  if (work > kMostGridCrossings) return false;
  for (const auto& canvas : canvases_) {
    for (const size_t k : gone) canvas->count(had[k], -1);
    for (const size_t k : added) canvas->count(pieces[k], 1);
  }
  had = std::move(pieces);
  return true;
}

Result<PenOutline> bounded_stroke_outline(const std::vector<PenPath>& paths, double pen_width,
                                          OutlineBounds& bounds) {
  const bool cheap = take_exact(pieces_of(paths), pen_width, bounds, kMostOverlappingPieces);
  if (cheap)
    if (auto exact = fitting_exact(paths, pen_width)) return *exact;
  const int32_t cell = cell_of(bounds, pen_width);
  auto grid = grid_outline(paths, pen_width, cell);
  if (!grid.ok()) return instead_of_grid(paths, pen_width, grid.error(), bounds, cheap);
  return PenOutline{std::move(grid).value(), cell};
}

}  // namespace formats
