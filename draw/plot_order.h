// Pen-down runs for a machine and the order it draws them in: joining runs that meet, and
// ordering (with reversal) to cut the pen-up travel between them.
//
// Everything is in millimetres. The pen starts at a given point and returns to it at the end;
// travel counts both. Every order here is deterministic: the same runs and start give the same
// order, whatever the number of threads.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace draw {

struct Vec2 {
  double x = 0;
  double y = 0;
  friend bool operator==(const Vec2&, const Vec2&) = default;
};

// Inline: the ordering computes little else, hundreds of millions of times on a page.
inline double distance(Vec2 a, Vec2 b) {
  const double dx = a.x - b.x, dy = a.y - b.y;
  return std::sqrt(dx * dx + dy * dy);
}

// Pen-down runs stored flat: run k is points()[starts()[k]] up to points()[starts()[k + 1]].
// A run has at least one point; a run of two equal points is a dot.
class Runs {
 public:
  Runs() = default;
  // A new run of these points (at least one).
  void add(std::span<const Vec2> points);
  // The points as a new run, or as the last run's continuation when they begin within
  // `tolerance` of where it ends (the meeting point is then not repeated).
  void add_joined(std::span<const Vec2> points, double tolerance);
  void reserve(size_t runs, size_t points);
  // Moves every point by `by`.
  void translate(Vec2 by);

  size_t size() const { return starts_.size() - 1; }
  bool empty() const { return size() == 0; }
  std::span<const Vec2> run(size_t k) const {
    return {points_.data() + starts_[k], starts_[k + 1] - starts_[k]};
  }
  Vec2 first(size_t k) const { return points_[starts_[k]]; }
  Vec2 last(size_t k) const { return points_[starts_[k + 1] - 1]; }
  const std::vector<Vec2>& points() const { return points_; }

 private:
  std::vector<Vec2> points_;
  std::vector<size_t> starts_{0};
};

// One step of an order: draw run `run`, from its last point to its first when `reversed`.
struct Step {
  uint32_t run = 0;
  bool reversed = false;
  friend bool operator==(const Step&, const Step&) = default;
};
using Order = std::vector<Step>;

// The runs as they come, each forward.
Order as_drawn_order(const Runs& runs);
// From `start`, always the nearest end of a run not yet drawn (entered at that end); ties go to
// the lower run, then its first point.
Order nearest_neighbour_order(const Runs& runs, Vec2 start);

// How hard the improvement works: each bound keeps it near linear in the number of runs.
struct OrderEffort {
  uint32_t neighbours = 8;          // nearest run ends tried from each run end
  uint32_t quarter_neighbours = 4;  // and the nearest besides in each quarter around it
  uint32_t max_span = 50000;        // the most runs one move may shift or reverse
  uint32_t visits_per_run = 50;     // the most times, on average, a run is looked at
  // Kicks tried afterwards (each takes some tens of microseconds): so many a run, and at most
  // the budget less the runs, but never fewer than least_kicks. A short text gets many, which
  // mend what the moves leave on columns of numbers; a long one's search stays within its time.
  uint32_t kicks_per_run = 20;
  uint32_t kick_budget = 60000;
  uint32_t least_kicks = 16000;
  unsigned threads = 0;  // for the neighbour lists; 0: the machine's cores
};
// Where the search began: the shorter of the simple orders.
enum class OrderStart { kNearestNeighbour, kAsDrawn };
struct OptimizedOrder {
  Order order;
  OrderStart start = OrderStart::kNearestNeighbour;
};
// The shorter of nearest neighbour and reading order, then 2-opt and or-opt moves (segments of
// one to three runs moved, either way round, and longer ones cut where the tour closes up
// between spatial neighbours) between run ends that are spatial neighbours, until none gains
// or the effort is spent; then kicks (two neighbouring stretches of the tour swapped, half of
// them at the longest jumps, the short moves run again around them, all of it kept only when
// the travel is shorter), a bounded number. Never longer than the order it began from.
OptimizedOrder optimized_order(const Runs& runs, Vec2 start, const OrderEffort& effort = {});

// The pen-up travel of drawing the runs in `order` from `start` and back to it.
double pen_up_travel(const Runs& runs, std::span<const Step> order, Vec2 start);
// The length drawn with the pen down.
double pen_down_length(const Runs& runs);
// The runs in `order`, each turned the way it is drawn, a run joined to the one before when it
// begins within `tolerance` of where that one ends.
Runs ordered_runs(const Runs& runs, std::span<const Step> order, double tolerance);

}  // namespace draw
