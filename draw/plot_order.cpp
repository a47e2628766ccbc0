#include "draw/plot_order.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "fontfile/parallel.h"

namespace draw {

void Runs::add(std::span<const Vec2> points) {
  if (points.empty()) return;
  points_.insert(points_.end(), points.begin(), points.end());
  starts_.push_back(points_.size());
}

void Runs::add_joined(std::span<const Vec2> points, double tolerance) {
  if (points.empty()) return;
  if (empty() || distance(last(size() - 1), points.front()) > tolerance) return add(points);
  points_.insert(points_.end(), points.begin() + 1, points.end());
  starts_.back() = points_.size();
}

void Runs::translate(Vec2 by) {
  for (Vec2& p : points_) p = {p.x + by.x, p.y + by.y};
}

void Runs::reserve(size_t runs, size_t points) {
  starts_.reserve(runs + 1);
  points_.reserve(points);
}

namespace {

// The most runs an or-opt move carries elsewhere on one link between neighbours; a longer
// segment is found from a second link, where the tour closes up behind it.
constexpr int64_t kSegmentRuns = 3;

// A run end: 2 * run for its first point, 2 * run + 1 for its last.
using End = uint32_t;
constexpr End kNoEnd = std::numeric_limits<End>::max();

// Where each end lies, by end: looked up far more often than anything else.
std::vector<Vec2> end_points(const Runs& runs) {
  std::vector<Vec2> ends(2 * runs.size());
  for (size_t r = 0; r < runs.size(); ++r) {
    ends[2 * r] = runs.first(r);
    ends[2 * r + 1] = runs.last(r);
  }
  return ends;
}

// The k least of the ends offered, by squared distance and then end, kept in order.
class Closest {
 public:
  struct Item {
    double d = 0;
    End end = kNoEnd;
    uint8_t quarter = 0;
    friend bool operator<(const Item& a, const Item& b) {
      return a.d < b.d || (a.d == b.d && a.end < b.end);
    }
  };
  explicit Closest(uint32_t k) : k_(k) {}
  // Takes the item when it is among the k least; returns the item that so drops out (this
  // one when it is not taken), or one with no end.
  Item add(const Item& item) {
    if (n_ == k_ && (k_ == 0 || !(item < items_[n_ - 1]))) return item;
    Item dropped;
    if (n_ == k_) dropped = items_[--n_];
    size_t at = n_++;
    for (; at > 0 && item < items_[at - 1]; --at) items_[at] = items_[at - 1];
    items_[at] = item;
    return dropped;
  }
  // The squared distance beyond which nothing is taken.
  double worst() const {
    if (k_ == 0) return 0;
    return n_ < k_ ? std::numeric_limits<double>::infinity() : items_[n_ - 1].d;
  }
  size_t copy_to(Item* out) const {
    std::copy(items_, items_ + n_, out);
    return n_;
  }

 private:
  uint32_t k_;
  size_t n_ = 0;
  Item items_[32];
};

// The run ends in square cells, about two to a cell, so that the ends near a point are found
// by looking at the cells in rings around it. Ends can be taken out as they are used. Each
// cell's ends and their points lie side by side, so that a ring is read in order.
class EndGrid {
 public:
  explicit EndGrid(const std::vector<Vec2>& ends) {
    const size_t count = ends.size();
    Vec2 lo{std::numeric_limits<double>::max(), std::numeric_limits<double>::max()};
    Vec2 hi{std::numeric_limits<double>::lowest(), std::numeric_limits<double>::lowest()};
    for (const Vec2 p : ends) {
      lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
      hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
    }
    origin_ = lo;
    const double w = hi.x - lo.x, h = hi.y - lo.y;
    cell_ = std::sqrt(std::max(w * h, 1e-12) * 2 / static_cast<double>(count));
    cell_ = std::max({cell_, std::max(w, h) / static_cast<double>(4 * count), 1e-6});
    cols_ = static_cast<int64_t>(w / cell_) + 1;
    rows_ = static_cast<int64_t>(h / cell_) + 1;
    const auto cells = static_cast<size_t>(cols_ * rows_);
    begin_.assign(cells + 1, 0);
    std::vector<uint32_t> cell_of(count);
    for (size_t e = 0; e < count; ++e) {
      cell_of[e] = static_cast<uint32_t>(cell_index(ends[e]));
      ++begin_[cell_of[e] + 1];
    }
    for (size_t c = 0; c < cells; ++c) begin_[c + 1] += begin_[c];
    live_.assign(cells, 0);
    items_.resize(count);
    points_.resize(count);
    slot_.resize(count);
    for (size_t e = 0; e < count; ++e) {
      const size_t c = cell_of[e];
      const size_t at = begin_[c] + live_[c]++;
      items_[at] = static_cast<End>(e);
      points_[at] = ends[e];
      slot_[e] = static_cast<uint32_t>(at);
    }
    remaining_ = count;
  }

  size_t remaining() const { return remaining_; }

  void take_out(End e) {
    const uint32_t at = slot_[e];
    const size_t c = cell_index(points_[at]);
    const size_t last = begin_[c] + --live_[c];
    std::swap(items_[at], items_[last]);
    std::swap(points_[at], points_[last]);
    slot_[items_[at]] = at;
    slot_[items_[last]] = static_cast<uint32_t>(last);
    --remaining_;
  }

  // The nearest end still in the grid; ties go to the lower end.
  End nearest(Vec2 p) const {
    End best = kNoEnd;
    double best_d = std::numeric_limits<double>::infinity();
    visit_rings(
        p,
        [&](End e, Vec2, double d) {  // d squared, which orders the same
          if (d < best_d || (d == best_d && e < best)) {
            best_d = d;
            best = e;
          }
        },
        [&](int64_t) { return best_d; });
    return best;
  }

  // The `near` nearest ends of runs other than `own_run`, and in each quarter of the plane
  // around p the `per_quarter` nearest besides those, all nearest first (ties: lower end
  // first); at most 32 in all. Text is clusters (the letters, a line's words) strung out in
  // rows: the nearest ends alone all lie in p's own cluster, and the moves that join one line
  // to the next, or fetch what a long jump passes by, need some in the clusters around it. A
  // quarter with nothing near (beyond the ink's edge) is given up a few rings after the
  // nearest were found, which keeps every look-up short.
  size_t nearest_spread(Vec2 p, uint32_t own_run, uint32_t near, uint32_t per_quarter,
                        End* out) const {
    near = std::min<uint32_t>(near, 32);
    per_quarter = std::min<uint32_t>(per_quarter, (32 - near) / 4);
    Closest nearest(near);
    Closest quarter[4] = {Closest(per_quarter), Closest(per_quarter), Closest(per_quarter),
                          Closest(per_quarter)};
    int64_t found_at = -1;  // the ring by which the nearest were all found
    visit_rings(
        p,
        [&](End e, Vec2 q, double d) {
          if ((e >> 1) == own_run) return;
          // What the nearest let go competes for its quarter.
          const Closest::Item out_of_nearest = nearest.add({d, e, quarter_of(p, q)});
          if (out_of_nearest.end != kNoEnd) quarter[out_of_nearest.quarter].add(out_of_nearest);
        },
        [&](int64_t ring) {
          double wanted = nearest.worst();
          for (const Closest& c : quarter) wanted = std::max(wanted, c.worst());
          if (found_at < 0 && nearest.worst() < std::numeric_limits<double>::infinity())
            found_at = ring;
          return found_at >= 0 && ring >= 2 * found_at + 2 ? -1.0 : wanted;
        });
    Closest::Item all[32];
    size_t n = nearest.copy_to(all);
    for (const Closest& c : quarter) n += c.copy_to(all + n);
    std::sort(all, all + n);
    for (size_t j = 0; j < n; ++j) out[j] = all[j].end;
    return n;
  }

 private:
  int64_t col_of(double x) const {
    return std::clamp(static_cast<int64_t>(std::floor((x - origin_.x) / cell_)), int64_t{0},
                      cols_ - 1);
  }
  int64_t row_of(double y) const {
    return std::clamp(static_cast<int64_t>(std::floor((y - origin_.y) / cell_)), int64_t{0},
                      rows_ - 1);
  }
  size_t cell_index(Vec2 p) const { return static_cast<size_t>(row_of(p.y) * cols_ + col_of(p.x)); }

  // The quarter of the plane around p that q lies in, counterclockwise from +x; q = p in 0.
  static uint8_t quarter_of(Vec2 p, Vec2 q) {
    const double dx = q.x - p.x, dy = q.y - p.y;
    if (dx > 0 && dy >= 0) return 0;
    if (dx <= 0 && dy > 0) return 1;
    if (dx < 0 && dy <= 0) return 2;
    return dx >= 0 && dy < 0 ? 3 : 0;
  }

  // Calls visit(end, point, squared distance) for the live ends ring by ring around p's cell;
  // after each ring, wanted(ring) says the squared distance beyond which nothing more is
  // needed (negative: stop now). The rings stop once no cell outside them can hold anything
  // nearer: each lies beyond the block of cells looked at, on a side where the grid goes on.
  template <class Visit, class Wanted>
  void visit_rings(Vec2 p, Visit&& visit, Wanted&& wanted) const {
    if (remaining_ == 0) return;
    const int64_t cx = col_of(p.x), cy = row_of(p.y);
    const int64_t last_ring = std::max({cx, cols_ - 1 - cx, cy, rows_ - 1 - cy});
    auto scan = [&](int64_t x, int64_t y) {
      const auto c = static_cast<size_t>(y * cols_ + x);
      for (size_t at = begin_[c], end = at + live_[c]; at < end; ++at) {
        const double dx = p.x - points_[at].x, dy = p.y - points_[at].y;
        visit(items_[at], points_[at], dx * dx + dy * dy);
      }
    };
    // How far p lies inside the block of rings 0..r on each side the grid goes on past it.
    auto beyond = [&](int64_t r) {
      double d = std::numeric_limits<double>::infinity();
      if (cx - r > 0) d = std::min(d, p.x - (origin_.x + static_cast<double>(cx - r) * cell_));
      if (cx + r < cols_ - 1)
        d = std::min(d, origin_.x + static_cast<double>(cx + r + 1) * cell_ - p.x);
      if (cy - r > 0) d = std::min(d, p.y - (origin_.y + static_cast<double>(cy - r) * cell_));
      if (cy + r < rows_ - 1)
        d = std::min(d, origin_.y + static_cast<double>(cy + r + 1) * cell_ - p.y);
      return std::max(d, 0.0);
    };
    for (int64_t r = 0; r <= last_ring; ++r) {
      const int64_t x0 = cx - r, x1 = cx + r, y0 = cy - r, y1 = cy + r;
      const int64_t xa = std::max(x0, int64_t{0}), xb = std::min(x1, cols_ - 1);
      if (y0 >= 0)
        for (int64_t x = xa; x <= xb; ++x) scan(x, y0);
      if (r > 0 && y1 < rows_)
        for (int64_t x = xa; x <= xb; ++x) scan(x, y1);
      for (int64_t y = std::max(y0 + 1, int64_t{0}); y <= std::min(y1 - 1, rows_ - 1); ++y) {
        if (x0 >= 0) scan(x0, y);
        if (r > 0 && x1 < cols_) scan(x1, y);
      }
      const double reach = beyond(r), w = wanted(r);
      if (w < reach * reach) return;
    }
  }

  Vec2 origin_;
  double cell_ = 1;
  int64_t cols_ = 1, rows_ = 1;
  std::vector<size_t> begin_;
  std::vector<uint32_t> live_;
  std::vector<End> items_;
  std::vector<Vec2> points_;
  std::vector<uint32_t> slot_;
  size_t remaining_ = 0;
};

// For every run end, the nearest ends of other runs: a flat table, `k` to an end, kNoEnd
// filling a row when there are not that many other ends. Each row depends only on the ends,
// so any number of threads gives the same table.
struct Neighbours {
  uint32_t k = 0;
  std::vector<End> table;
  std::span<const End> of(End e) const { return {table.data() + size_t{e} * k, k}; }
};

Neighbours neighbour_table(const std::vector<Vec2>& ends, uint32_t near, uint32_t per_quarter,
                           unsigned threads) {
  const EndGrid grid(ends);
  Neighbours n;
  near = std::min<uint32_t>(near, 32);
  per_quarter = std::min<uint32_t>(per_quarter, (32 - near) / 4);
  n.k = near + 4 * per_quarter;
  n.table.assign(ends.size() * n.k, kNoEnd);
  if (n.k == 0) return n;
  auto fill = [&](size_t from, size_t to) {
    for (size_t e = from; e < to; ++e)
      grid.nearest_spread(ends[e], static_cast<uint32_t>(e >> 1), near, per_quarter,
                          n.table.data() + e * n.k);
  };
  // Threads pay only when each has some thousands of ends to look up.
  const size_t shares = ends.size() / 8192 + 1;
  const size_t share = (ends.size() + shares - 1) / shares;
  fontfile::for_each_job(shares, threads, [&](size_t t) {
    fill(std::min(ends.size(), t * share), std::min(ends.size(), (t + 1) * share));
  });
  return n;
}

// A tour: the runs in drawing order, each either way round, between a fixed start before
// position 0 and the same point after position n - 1. Each position holds the end the pen
// enters by; it leaves by the other one.
class Tour {
 public:
  Tour(const std::vector<Vec2>& ends, Vec2 start, const Order& order)
      : ends_(ends), start_(start), n_(static_cast<int64_t>(order.size())) {
    entry_.resize(order.size());
    pos_.resize(order.size());
    for (size_t k = 0; k < order.size(); ++k) {
      entry_[k] = 2 * order[k].run + (order[k].reversed ? 1 : 0);
      pos_[order[k].run] = static_cast<uint32_t>(k);
    }
  }

  int64_t size() const { return n_; }
  End entry_at(int64_t k) const { return entry_[static_cast<size_t>(k)]; }
  End exit_at(int64_t k) const { return entry_[static_cast<size_t>(k)] ^ 1; }
  int64_t position(End e) const { return pos_[e >> 1]; }
  bool is_entry(End e) const { return entry_[pos_[e >> 1]] == e; }
  uint32_t run_at(int64_t k) const { return entry_[static_cast<size_t>(k)] >> 1; }

  // Where the pen enters and leaves the run at position k; the start outside 0..n-1.
  Vec2 in(int64_t k) const {
    return k < 0 || k >= n_ ? start_ : ends_[entry_[static_cast<size_t>(k)]];
  }
  Vec2 out(int64_t k) const {
    return k < 0 || k >= n_ ? start_ : ends_[entry_[static_cast<size_t>(k)] ^ 1];
  }
  // The travel from position k to position k + 1.
  double edge(int64_t k) const { return distance(out(k), in(k + 1)); }

  // Reverses positions from..to, turning each run round.
  void reverse(int64_t from, int64_t to) {
    std::reverse(entry_.begin() + from, entry_.begin() + to + 1);
    for (int64_t k = from; k <= to; ++k) {
      entry_[static_cast<size_t>(k)] ^= 1;
      place(k);
    }
  }

  // Moves the runs at positions s..t into the gap after position g (g < s - 1 or g > t),
  // turned round when `reversed`.
  void move(int64_t s, int64_t t, int64_t g, bool reversed) {
    if (reversed) reverse(s, t);
    if (g > t)
      rotate(s, t + 1, g + 1);
    else
      rotate(g + 1, s, t + 1);
  }

  // Positions from..to - 1 become middle..to - 1 followed by from..middle - 1.
  void rotate(int64_t from, int64_t middle, int64_t to) {
    std::rotate(entry_.begin() + from, entry_.begin() + middle, entry_.begin() + to);
    for (int64_t k = from; k < to; ++k) place(k);
  }

  Order order() const {
    Order o(entry_.size());
    for (size_t k = 0; k < entry_.size(); ++k) o[k] = {entry_[k] >> 1, (entry_[k] & 1) != 0};
    return o;
  }

 private:
  void place(int64_t k) { pos_[run_at(k)] = static_cast<uint32_t>(k); }

  const std::vector<Vec2>& ends_;
  Vec2 start_;
  int64_t n_;
  std::vector<End> entry_;
  std::vector<uint32_t> pos_;
};

// A change of the tour and what it gains.
struct Move {
  enum Kind { kNone, kTwoOpt, kOrOpt } kind = kNone;
  double delta = 0;
  int64_t a = 0, b = 0, g = 0;  // 2-opt: reverse a..b; or-opt: move a..b behind g
  bool reversed = false;
};

class Improver {
 public:
  Improver(Tour& tour, const Neighbours& neighbours, const std::vector<Vec2>& ends,
           const OrderEffort& effort)
      : tour_(tour),
        neighbours_(neighbours),
        ends_(ends),
        effort_(effort),
        queued_(static_cast<size_t>(tour.size()), 0),
        queue_(static_cast<size_t>(tour.size())) {}

  // Every run looked at, first in tour order; a run whose best move gains is changed, and the
  // runs whose edges changed go back on the queue, until none gains or the effort is spent.
  void run() {
    segments_ = true;
    budget_ = uint64_t{effort_.visits_per_run} * queue_.size();
    for (int64_t k = 0; k < tour_.size(); ++k) push(tour_.run_at(k));
    drain(nullptr);
  }

  // Then kicks: two neighbouring stretches of the tour swapped, the runs around them improved
  // again, and all of it undone unless the tour got shorter. Every other kick is placed at one
  // of the longest jumps, or among the runs near one of its ends: a jump left long (the way
  // back from a column's foot, or along a line) is shortened only by changes near both its
  // ends, which kicks at random places reach too seldom. The kicks' places and lengths come
  // from a fixed sequence, so the result is the same every time.
  void kick(uint64_t kicks) {
    const int64_t n = tour_.size();
    if (n < 4) return;
    // A segment moved elsewhere whole is what a swap of two stretches is: those moves would
    // find the way straight back, and are left to the first descent.
    segments_ = false;
    uint64_t state = 0x9e3779b97f4a7c15ULL;
    auto next = [&](uint64_t below) {
      state = state * 6364136223846793005ULL + 1442695040888963407ULL;
      return (state >> 33) % below;
    };
    std::vector<Move> log;
    std::vector<int64_t> jumps;
    for (uint64_t k = 0; k < kicks; ++k) {
      int64_t first = static_cast<int64_t>(next(static_cast<uint64_t>(n - 2))) - 1;
      if (k % 2 == 1) {
        if (k % kJumpsRefresh == 1) jumps = longest_jumps();
        const int64_t at = near_jump(jumps[next(jumps.size())], next);
        first = std::clamp<int64_t>(at - 1 - static_cast<int64_t>(next(kKickSpan)), -1, n - 3);
      }
      const int64_t room = n - 1 - first;  // positions first + 1 .. n - 1
      const int64_t l1 =
          1 + static_cast<int64_t>(next(std::min(kKickSpan, static_cast<uint64_t>(room - 1))));
      const int64_t l2 =
          1 + static_cast<int64_t>(next(std::min(kKickSpan, static_cast<uint64_t>(room - l1))));
      const int64_t p1 = first + l1, p2 = p1 + l2;
      double gain = swap_delta(first, p1, p2);
      swap_stretches(first, p1, p2);
      for (const int64_t q : {first, first + 1, first + l2, first + l2 + 1, p2, p2 + 1})
        if (q >= 0 && q < n) push(tour_.run_at(q));
      budget_ = kPopsAKick;
      log.clear();
      gain += drain(&log);
      if (gain < -kGain) continue;
      for (auto m = log.rbegin(); m != log.rend(); ++m) undo(*m);
      swap_stretches(first, first + l2, p2);
    }
  }

 private:
  static constexpr double kGain = 1e-9;      // mm; smaller changes are rounding
  static constexpr uint64_t kKickSpan = 30;  // the most runs in each swapped stretch
  static constexpr uint64_t kPopsAKick = 60;
  static constexpr size_t kJumps = 32;            // the longest jumps kicked at
  static constexpr uint64_t kJumpsRefresh = 256;  // kicks between finding them again

  // The positions of the kJumps longest edges (ties: the earlier), edge k joining position
  // k to k + 1, -1 and n - 1 the start's.
  std::vector<int64_t> longest_jumps() const {
    std::vector<std::pair<double, int64_t>> edges;
    edges.reserve(static_cast<size_t>(tour_.size() + 1));
    for (int64_t e = -1; e < tour_.size(); ++e) edges.push_back({-tour_.edge(e), e});
    const auto top = static_cast<std::ptrdiff_t>(std::min(kJumps, edges.size()));
    std::nth_element(edges.begin(), edges.begin() + top - 1, edges.end());
    std::sort(edges.begin(), edges.begin() + top);
    std::vector<int64_t> jumps(static_cast<size_t>(top));
    for (size_t j = 0; j < jumps.size(); ++j) jumps[j] = edges[j].second;
    return jumps;
  }

  // A position at one end of jump e, or, as often, that of a run near that end.
  template <class Next>
  int64_t near_jump(int64_t e, Next& next) const {
    const int64_t n = tour_.size();
    const int64_t at = e < 0 ? 0 : e >= n - 1 ? n - 1 : e + static_cast<int64_t>(next(2));
    if (next(2) == 0) return at;
    const End from = next(2) ? tour_.entry_at(at) : tour_.exit_at(at);
    const End x = neighbours_.of(from)[next(neighbours_.k)];
    return x == kNoEnd ? at : tour_.position(x);
  }

  void push(uint32_t r) {
    if (queued_[r]) return;
    queued_[r] = 1;
    queue_[(head_ + count_++) % queue_.size()] = r;
  }

  // Improves from the queued runs; the moves made go to `log` when there is one. Returns what
  // they changed the travel by. The queue is left empty, even when the budget runs out.
  double drain(std::vector<Move>* log) {
    double sum = 0;
    while (count_ > 0) {
      const uint32_t r = queue_[head_];
      head_ = (head_ + 1) % queue_.size();
      --count_;
      queued_[r] = 0;
      if (budget_ == 0) continue;
      --budget_;
      const Move m = best_move(r);
      if (m.kind == Move::kNone) continue;
      for (const int64_t k : touched_positions(m))
        if (k >= 0 && k < tour_.size()) push(tour_.run_at(k));
      apply(m);
      sum += m.delta;
      if (log) log->push_back(m);
    }
    return sum;
  }

  // Swapping positions first + 1..p1 with p1 + 1..p2: the edges out of first, p1 and p2 change.
  double swap_delta(int64_t first, int64_t p1, int64_t p2) const {
    return distance(tour_.out(first), tour_.in(p1 + 1)) +
           distance(tour_.out(p2), tour_.in(first + 1)) +
           distance(tour_.out(p1), tour_.in(p2 + 1)) - tour_.edge(first) - tour_.edge(p1) -
           tour_.edge(p2);
  }
  void swap_stretches(int64_t first, int64_t p1, int64_t p2) {
    tour_.rotate(first + 1, p1 + 1, p2 + 1);
  }

  void undo(const Move& m) {
    if (m.kind == Move::kTwoOpt) return tour_.reverse(m.a, m.b);
    const int64_t len = m.b - m.a + 1;
    if (m.g > m.b)
      tour_.move(m.g - len + 1, m.g, m.a - 1, m.reversed);
    else
      tour_.move(m.g + 1, m.g + len, m.b, m.reversed);
  }

  Move best_move(uint32_t r) const {
    Move best;
    for (const End p : {End{2 * r}, End{2 * r + 1}}) {
      const int64_t i = tour_.position(p);
      const bool p_in = tour_.is_entry(p);
      const Vec2 pp = ends_[p];
      const double current = p_in ? tour_.edge(i - 1) : tour_.edge(i);
      for (const End x : neighbours_.of(p)) {
        if (x == kNoEnd || distance(pp, ends_[x]) >= current) break;
        const int64_t j = tour_.position(x);
        const bool x_in = tour_.is_entry(x);
        consider_links(i, p_in, j, x_in, best);
        if (segments_) consider_segments(i, p_in, j, x_in, current - distance(pp, ends_[x]), best);
      }
    }
    return best;
  }

  // Every move that links end P (at position i) straight to end X (at position j).
  void consider_links(int64_t i, bool p_in, int64_t j, bool x_in, Move& best) const {
    if (p_in == x_in) {
      // Both entries: reverse between the edges into i and j; both exits: the edges out.
      const int64_t shift = p_in ? 1 : 0;
      consider_two_opt(std::min(i, j) - shift, std::max(i, j) - shift, best);
    }
    for (int64_t len = 1; len <= kSegmentRuns; ++len) {
      consider_insertion(i, p_in, j, x_in, len, best);
      consider_insertion(j, x_in, i, p_in, len, best);
    }
  }

  // Reversing lo + 1..hi: the edges out of lo and out of hi are replaced.
  void consider_two_opt(int64_t lo, int64_t hi, Move& best) const {
    if (hi <= lo || hi - lo > effort_.max_span) return;
    const double delta = distance(tour_.out(lo), tour_.out(hi)) +
                         distance(tour_.in(lo + 1), tour_.in(hi + 1)) - tour_.edge(lo) -
                         tour_.edge(hi);
    if (delta < best.delta - kGain) best = {Move::kTwoOpt, delta, lo + 1, hi, 0, false};
  }

  // The segment of `len` runs that begins or ends with X moved beside P, so that P and X meet.
  void consider_insertion(int64_t i, bool p_in, int64_t j, bool x_in, int64_t len,
                          Move& best) const {
    // Behind P's exit X must become the segment's first entry; before P's entry, its last
    // exit. The segment begins at X's run when X is an entry, else it ends there; it turns
    // round when P and X are both entries or both exits.
    const int64_t g = p_in ? i - 1 : i;
    const bool reversed = p_in == x_in;
    const int64_t s = x_in ? j : j - len + 1;
    const int64_t t = x_in ? j + len - 1 : j;
    consider_segment(s, t, g, reversed, best);
  }

  // Segments of any length moved beside P so that P meets X, X at one end of the segment; the
  // other end is where the tour closes up, X's tour neighbour there joined to a spatial
  // neighbour of its own. These carry part of a line, or a whole one, across to where a long
  // jump passes it, which the moves of a few runs cannot. `gain` is what linking P to X saves
  // of P's edge; a closing edge longer than it and the edge given up would not pay.
  void consider_segments(int64_t i, bool p_in, int64_t j, bool x_in, double gain,
                         Move& best) const {
    const int64_t g = p_in ? i - 1 : i;
    const bool reversed = p_in == x_in;
    const bool starts = x_in;                  // X an entry: the segment is j..t; an exit: s..j
    const int64_t k = starts ? j - 1 : j + 1;  // the run the segment is cut from
    if (k < 0 || k >= tour_.size()) return;
    const End open = starts ? tour_.exit_at(k) : tour_.entry_at(k);
    const Vec2 op = ends_[open];
    const double given_up = starts ? tour_.edge(k) : tour_.edge(j);
    for (const End y : neighbours_.of(open)) {
      if (y == kNoEnd || distance(op, ends_[y]) >= gain + given_up) break;
      if (tour_.is_entry(y) != starts) continue;
      const int64_t q = tour_.position(y);
      const int64_t s = starts ? j : q + 1, t = starts ? q - 1 : j;
      if (t - s < kSegmentRuns) continue;  // the short ones are the or-opt moves'
      consider_segment(s, t, g, reversed, best);
    }
  }

  // The runs s..t moved into the gap after g, turned round when `reversed`.
  void consider_segment(int64_t s, int64_t t, int64_t g, bool reversed, Move& best) const {
    if (s < 0 || t >= tour_.size() || t < s || (g >= s - 1 && g <= t)) return;
    if (std::max(std::abs(g - s), std::abs(g - t)) > effort_.max_span) return;
    const double removed =
        distance(tour_.out(s - 1), tour_.in(t + 1)) - tour_.edge(s - 1) - tour_.edge(t);
    const double inserted =
        reversed ? distance(tour_.out(g), tour_.out(t)) + distance(tour_.in(s), tour_.in(g + 1))
                 : distance(tour_.out(g), tour_.in(s)) + distance(tour_.out(t), tour_.in(g + 1));
    const double delta = removed + inserted - tour_.edge(g);
    if (delta < best.delta - kGain) best = {Move::kOrOpt, delta, s, t, g, reversed};
  }

  // The positions at the ends of every edge the move replaces: their runs may gain from a
  // next move. A 2-opt move replaces two edges, an or-opt move three.
  static std::array<int64_t, 6> touched_positions(const Move& m) {
    if (m.kind == Move::kTwoOpt) return {m.a - 1, m.a, m.b, m.b + 1, m.b, m.b};
    return {m.a - 1, m.a, m.b, m.b + 1, m.g, m.g + 1};
  }

  void apply(const Move& m) {
    if (m.kind == Move::kTwoOpt)
      tour_.reverse(m.a, m.b);
    else
      tour_.move(m.a, m.b, m.g, m.reversed);
  }

  Tour& tour_;
  const Neighbours& neighbours_;
  const std::vector<Vec2>& ends_;
  const OrderEffort& effort_;
  std::vector<uint8_t> queued_;
  std::vector<uint32_t> queue_;  // a ring of runs to look at
  size_t head_ = 0, count_ = 0;
  uint64_t budget_ = 0;
  bool segments_ = true;  // whether moves of longer segments are tried
};

}  // namespace

Order as_drawn_order(const Runs& runs) {
  Order o(runs.size());
  for (size_t k = 0; k < runs.size(); ++k) o[k] = {static_cast<uint32_t>(k), false};
  return o;
}

Order nearest_neighbour_order(const Runs& runs, Vec2 start) {
  Order o;
  if (runs.empty()) return o;
  o.reserve(runs.size());
  const std::vector<Vec2> ends = end_points(runs);
  EndGrid grid(ends);
  Vec2 pen = start;
  while (grid.remaining() > 0) {
    const End e = grid.nearest(pen);
    grid.take_out(e);
    grid.take_out(e ^ 1);
    o.push_back({e >> 1, (e & 1) != 0});
    pen = ends[e ^ 1];
  }
  return o;
}

OptimizedOrder optimized_order(const Runs& runs, Vec2 start, const OrderEffort& effort) {
  // The search only keeps what shortens the tour, so starting from the shorter of the two
  // simple orders keeps the result within both: on one long line reading order is the shorter
  // by far, since nearest neighbour leaves stragglers behind and fetches them at the end.
  OptimizedOrder best{nearest_neighbour_order(runs, start), OrderStart::kNearestNeighbour};
  Order reading = as_drawn_order(runs);
  if (pen_up_travel(runs, reading, start) < pen_up_travel(runs, best.order, start))
    best = {std::move(reading), OrderStart::kAsDrawn};
  if (runs.size() < 2) return best;
  const std::vector<Vec2> ends = end_points(runs);
  const Neighbours neighbours =
      neighbour_table(ends, effort.neighbours, effort.quarter_neighbours, effort.threads);
  Tour tour(ends, start, best.order);
  Improver improver(tour, neighbours, ends, effort);
  improver.run();
  improver.kick(std::min<uint64_t>(
      uint64_t{effort.kicks_per_run} * runs.size(),
      std::max<uint64_t>(effort.least_kicks,
                         effort.kick_budget > runs.size() ? effort.kick_budget - runs.size() : 0)));
  Order searched = tour.order();
  // Every move gains by the sums of its edges; measured whole, the travel can differ from the
  // start's only by rounding, and then the start stays.
  if (pen_up_travel(runs, searched, start) < pen_up_travel(runs, best.order, start))
    best.order = std::move(searched);
  return best;
}

double pen_up_travel(const Runs& runs, std::span<const Step> order, Vec2 start) {
  double sum = 0;
  Vec2 pen = start;
  for (const Step& s : order) {
    sum += distance(pen, s.reversed ? runs.last(s.run) : runs.first(s.run));
    pen = s.reversed ? runs.first(s.run) : runs.last(s.run);
  }
  return sum + distance(pen, start);
}

double pen_down_length(const Runs& runs) {
  double sum = 0;
  for (size_t k = 0; k < runs.size(); ++k) {
    const auto r = runs.run(k);
    for (size_t p = 1; p < r.size(); ++p) sum += distance(r[p - 1], r[p]);
  }
  return sum;
}

Runs ordered_runs(const Runs& runs, std::span<const Step> order, double tolerance) {
  Runs out;
  out.reserve(order.size(), runs.points().size());
  std::vector<Vec2> turned;
  for (const Step& s : order) {
    const auto r = runs.run(s.run);
    if (!s.reversed) {
      out.add_joined(r, tolerance);
      continue;
    }
    turned.assign(r.rbegin(), r.rend());
    out.add_joined(turned, tolerance);
  }
  return out;
}

}  // namespace draw
