// How near the plot's ordering comes to the best pen-up tour, on texts of four kinds in three
// Hershey fonts: a reference search of this file's own (iterated 2-opt and or-opt with kicks, on
// neighbour lists, a time allowance an instance) finds a tour as short as it can, and a 1-tree
// bound with Lagrangean weights says how far any tour must travel. Nothing here shares code with
// the ordering under test beyond its types: the nearest neighbour, the search and the bound are
// written again, so that a fault in one does not hide in the other.
//
//   tour_bench [--seconds S] [--sizes 2048,10240] [--jobs N] [--fonts DIR] [--large BYTES]
//              [--no-bound]
//
// One line an instance: the runs, the travel of reading order, of an independent nearest
// neighbour, of `optimized_order` (and its time), of the reference, and the bound; then the
// ratios. --large measures optimized_order against the independent nearest neighbour on one
// prose text of that many bytes (the plot benchmark's text).
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <limits>
#include <mutex>
#include <numeric>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "draw/plot.h"
#include "draw/plot_order.h"
#include "fontfile/load.h"
#include "fontfile/writer.h"
#include "formats/hershey.h"
#include "tests/support/prose.h"

namespace {

using draw::Vec2;
using Clock = std::chrono::steady_clock;

double dist(Vec2 a, Vec2 b) {
  return std::hypot(a.x - b.x, a.y - b.y);
}

// ---- Texts -------------------------------------------------------------------------------

using fixture::kProseWordCount;
using fixture::kProseWords;

uint32_t step(uint32_t& s) {
  return fixture::next_random(s);
}

// Sentences and paragraphs of common words: the plot benchmark's generator, cut at `bytes`.
std::string prose(size_t bytes, bool one_line) {
  std::string text = fixture::prose(bytes, one_line);
  text.resize(bytes);
  return text;
}

std::string word_column(size_t bytes) {
  std::string text;
  uint32_t s = 777;
  while (text.size() < bytes)
    text += std::string(kProseWords[(step(s) >> 8) % kProseWordCount]) + "\n";
  text.resize(bytes);
  return text;
}

// Part numbers, readings, a table's column: three to seven digits, some with a decimal point.
std::string number_column(size_t bytes) {
  std::string text;
  uint32_t s = 4242;
  while (text.size() < bytes) {
    const uint32_t digits = 3 + (step(s) >> 8) % 5;
    const uint32_t point = (step(s) >> 16) % 4 == 0 ? digits - 2 : digits;
    for (uint32_t d = 0; d < digits; ++d) {
      if (d == point) text += '.';
      text += static_cast<char>('0' + (step(s) >> 12) % 10);
    }
    text += '\n';
  }
  text.resize(bytes);
  return text;
}

struct Kind {
  const char* name;
  std::string (*text)(size_t);
  double width;  // mm; 0: lines end only where the text's do
};
const Kind kKinds[] = {
    {"prose", [](size_t b) { return prose(b, false); }, 200},
    {"words", word_column, 0},
    {"numbers", number_column, 0},
    {"one line", [](size_t b) { return prose(b, true); }, 0},
};

// ---- An instance: run ends and the pen's start --------------------------------------------

struct Instance {
  std::string name;
  draw::Runs runs;
  std::vector<Vec2> ends;  // 2r: run r's first point, 2r + 1: its last
  Vec2 depot;
  size_t n() const { return ends.size() / 2; }
};

bool load_hershey(const std::string& path, std::vector<uint8_t>& bytes,
                  fontfile::LoadedFont& font) {
  std::ifstream in(path);
  if (!in) return false;
  std::stringstream ss;
  ss << in.rdbuf();
  const auto def = formats::import_hershey(ss.str(), path);
  if (!def.ok()) return false;
  bytes = fontfile::write_font(def.value()).value().bytes;
  font = fontfile::load_font(fontfile::ByteView(bytes.data(), bytes.size()));
  return true;
}

Instance make_instance(const fontfile::LoadedFont& font, const std::string& name,
                       const std::string& text, double width) {
  draw::PlotSettings s;
  s.height = 5;
  s.width = width;
  Instance in;
  in.name = name;
  in.runs = draw::plot_text(font, text, s).runs;
  for (size_t r = 0; r < in.runs.size(); ++r) {
    in.ends.push_back(in.runs.first(r));
    in.ends.push_back(in.runs.last(r));
  }
  in.depot = {0, 0};  // the machine's X0 Y0 at the ink's corner, as plot puts it
  return in;
}

// A tour as the sequence of entry ends; the pen leaves each run by the other end.
double travel(const Instance& in, const std::vector<uint32_t>& entries) {
  double sum = 0;
  Vec2 pen = in.depot;
  for (const uint32_t e : entries) {
    sum += dist(pen, in.ends[e]);
    pen = in.ends[e ^ 1];
  }
  return sum + dist(pen, in.depot);
}

std::vector<uint32_t> entries_of(const draw::Order& o) {
  std::vector<uint32_t> e;
  for (const draw::Step& s : o) e.push_back(2 * s.run + (s.reversed ? 1 : 0));
  return e;
}

// ---- Buckets of points, for nearest-point queries with removal ----------------------------

class Buckets {
 public:
  explicit Buckets(const std::vector<Vec2>& pts) : pts_(pts) {
    lo_ = hi_ = pts.empty() ? Vec2{} : pts[0];
    for (const Vec2 p : pts) {
      lo_ = {std::min(lo_.x, p.x), std::min(lo_.y, p.y)};
      hi_ = {std::max(hi_.x, p.x), std::max(hi_.y, p.y)};
    }
    const double area = std::max((hi_.x - lo_.x) * (hi_.y - lo_.y), 1e-9);
    size_ = std::max(std::sqrt(area / static_cast<double>(pts.size() + 1)) * 1.5, 1e-3);
    size_ = std::max(size_, std::max(hi_.x - lo_.x, hi_.y - lo_.y) / 4096);
    nx_ = static_cast<long>((hi_.x - lo_.x) / size_) + 1;
    ny_ = static_cast<long>((hi_.y - lo_.y) / size_) + 1;
    cells_.resize(static_cast<size_t>(nx_ * ny_));
    slot_.resize(pts.size());
    for (uint32_t i = 0; i < pts.size(); ++i) {
      auto& c = cells_[cell(pts[i])];
      slot_[i] = static_cast<uint32_t>(c.size());
      c.push_back(i);
    }
  }
  void remove(uint32_t i) {
    auto& c = cells_[cell(pts_[i])];
    const uint32_t last = c.back();
    c[slot_[i]] = last;
    slot_[last] = slot_[i];
    c.pop_back();
  }
  // The nearest point left for which `keep` holds (ties: the lower index); none: UINT32_MAX.
  template <class Keep>
  uint32_t nearest(Vec2 p, Keep&& keep) const {
    const long cx = std::clamp(static_cast<long>((p.x - lo_.x) / size_), 0L, nx_ - 1);
    const long cy = std::clamp(static_cast<long>((p.y - lo_.y) / size_), 0L, ny_ - 1);
    uint32_t best = UINT32_MAX;
    double bd = std::numeric_limits<double>::infinity();
    const long rings = std::max(nx_, ny_);
    for (long r = 0; r <= rings; ++r) {
      for (long y = cy - r; y <= cy + r; ++y) {
        if (y < 0 || y >= ny_) continue;
        const bool edge_row = y == cy - r || y == cy + r;
        for (long x = cx - r; x <= cx + r; x += edge_row ? 1 : 2 * r) {
          if (x >= 0 && x < nx_)
            for (const uint32_t i : cells_[static_cast<size_t>(y * nx_ + x)]) {
              const double d = dist(p, pts_[i]);
              if ((d < bd || (d == bd && i < best)) && keep(i)) bd = d, best = i;
            }
          if (r == 0) break;
        }
      }
      // Everything in a further ring lies at least r * size_ from p.
      if (best != UINT32_MAX && bd <= static_cast<double>(r) * size_) break;
    }
    return best;
  }

 private:
  size_t cell(Vec2 p) const {
    const long x = std::clamp(static_cast<long>((p.x - lo_.x) / size_), 0L, nx_ - 1);
    const long y = std::clamp(static_cast<long>((p.y - lo_.y) / size_), 0L, ny_ - 1);
    return static_cast<size_t>(y * nx_ + x);
  }
  const std::vector<Vec2>& pts_;
  Vec2 lo_, hi_;
  double size_ = 1;
  long nx_ = 1, ny_ = 1;
  std::vector<std::vector<uint32_t>> cells_;
  std::vector<uint32_t> slot_;
};

// From the depot, always to the nearest end of a run not drawn, entered there.
std::vector<uint32_t> nearest_neighbour(const Instance& in) {
  Buckets b(in.ends);
  std::vector<uint32_t> tour;
  Vec2 pen = in.depot;
  for (size_t k = 0; k < in.n(); ++k) {
    const uint32_t e = b.nearest(pen, [](uint32_t) { return true; });
    b.remove(e);
    b.remove(e ^ 1);
    tour.push_back(e);
    pen = in.ends[e ^ 1];
  }
  return tour;
}

// For every end, the k nearest ends of other runs, nearest first.
std::vector<std::vector<uint32_t>> neighbour_lists(const Instance& in, size_t k) {
  std::vector<std::vector<uint32_t>> out(in.ends.size());
  Buckets b(in.ends);
  for (uint32_t e = 0; e < in.ends.size(); ++e) {
    std::vector<uint32_t> taken;
    for (size_t j = 0; j < k; ++j) {
      const uint32_t x = b.nearest(in.ends[e], [&](uint32_t i) {
        return (i >> 1) != (e >> 1) && std::find(taken.begin(), taken.end(), i) == taken.end();
      });
      if (x == UINT32_MAX) break;
      taken.push_back(x);
    }
    out[e] = taken;
  }
  return out;
}

// ---- The reference search -----------------------------------------------------------------

// Iterated local search: 2-opt and or-opt (one to three runs moved, either way round) between
// run ends on each other's neighbour lists, worked from a queue; then, until the time is spent,
// double-bridge kicks (two neighbouring stretches of random lengths swapped) with the moves run
// again around them, kept when the tour is no longer. The positions a kick and its repairs
// touched are copied back when it is not kept.
class Reference {
 public:
  Reference(const Instance& in, std::vector<uint32_t> start)
      : in_(in), at_(std::move(start)), pos_(in.n()), queued_(in.n(), 0) {
    nb_ = neighbour_lists(in, 12);
    for (size_t p = 0; p < at_.size(); ++p) pos_[at_[p] >> 1] = static_cast<uint32_t>(p);
    len_ = travel(in_, at_);
  }

  double length() const { return len_; }
  const std::vector<uint32_t>& tour() const { return at_; }

  void search(double seconds, uint64_t seed) {
    const long n = static_cast<long>(at_.size());
    for (long p = 0; p < n; ++p) push(at_[static_cast<size_t>(p)] >> 1);
    len_ += settle();
    if (n < 8) return;
    std::vector<uint32_t> saved = at_;
    std::mt19937_64 rng(seed);
    const auto stop = Clock::now() + std::chrono::duration<double>(seconds);
    for (uint64_t k = 0;; ++k) {
      if (k % 64 == 0 && Clock::now() >= stop) break;
      const long span = std::min<long>(50, (n - 1) / 2);
      const long l1 = 1 + static_cast<long>(rng() % static_cast<uint64_t>(span));
      const long l2 = 1 + static_cast<long>(rng() % static_cast<uint64_t>(span));
      const long a = static_cast<long>(rng() % static_cast<uint64_t>(n - l1 - l2 + 1));
      lo_ = a;
      hi_ = a + l1 + l2 - 1;
      double delta = -edge(a - 1) - edge(a + l1 - 1) - edge(a + l1 + l2 - 1);
      rotate(a, a + l1, a + l1 + l2);
      delta += edge(a - 1) + edge(a + l2 - 1) + edge(a + l1 + l2 - 1);
      for (const long q : {a - 1, a, a + l2 - 1, a + l2, a + l1 + l2 - 1, a + l1 + l2})
        if (q >= 0 && q < n) push(at_[static_cast<size_t>(q)] >> 1);
      delta += settle();
      if (delta < 1e-12) {
        len_ += delta;
        std::copy(at_.begin() + lo_, at_.begin() + hi_ + 1, saved.begin() + lo_);
      } else {
        std::copy(saved.begin() + lo_, saved.begin() + hi_ + 1, at_.begin() + lo_);
        for (long p = lo_; p <= hi_; ++p) place(p);
      }
    }
    len_ = travel(in_, at_);  // rid of the sums' rounding
  }

 private:
  Vec2 in(long p) const {
    return p < 0 || p >= static_cast<long>(at_.size()) ? in_.depot
                                                       : in_.ends[at_[static_cast<size_t>(p)]];
  }
  Vec2 out(long p) const {
    return p < 0 || p >= static_cast<long>(at_.size()) ? in_.depot
                                                       : in_.ends[at_[static_cast<size_t>(p)] ^ 1];
  }
  double edge(long p) const { return dist(out(p), in(p + 1)); }
  void place(long p) { pos_[at_[static_cast<size_t>(p)] >> 1] = static_cast<uint32_t>(p); }
  void touch(long a, long b) {
    lo_ = std::min(lo_, a);
    hi_ = std::max(hi_, b);
  }

  void reverse(long a, long b) {  // positions a..b, each run turned round
    touch(a, b);
    std::reverse(at_.begin() + a, at_.begin() + b + 1);
    for (long p = a; p <= b; ++p) {
      at_[static_cast<size_t>(p)] ^= 1;
      place(p);
    }
  }
  void rotate(long a, long m, long b) {  // a..m-1, m..b-1 become m..b-1, a..m-1
    touch(a, b - 1);
    std::rotate(at_.begin() + a, at_.begin() + m, at_.begin() + b);
    for (long p = a; p < b; ++p) place(p);
  }

  void push(uint32_t r) {
    if (queued_[r]) return;
    queued_[r] = 1;
    queue_.push_back(r);
  }

  // Improves from the queued runs until none gains; returns the change of length.
  double settle() {
    double sum = 0;
    while (!queue_.empty()) {
      const uint32_t r = queue_.front();
      queue_.pop_front();
      queued_[r] = 0;
      sum += improve(r);
    }
    return sum;
  }

  struct Best {
    double delta = -1e-10;
    int kind = 0;  // 1: reverse a..b; 2: move a..b after g, turned when `turn`
    long a = 0, b = 0, g = 0;
    bool turn = false;
  };

  // The best move that links an end of run r to one of its neighbours, made.
  double improve(uint32_t r) {
    Best best;
    const long n = static_cast<long>(at_.size());
    for (const uint32_t u : {2 * r, 2 * r + 1}) {
      const long i = pos_[r];
      const bool u_entry = at_[static_cast<size_t>(i)] == u;
      const double held = u_entry ? edge(i - 1) : edge(i);
      for (const uint32_t v : nb_[u]) {
        const double d = dist(in_.ends[u], in_.ends[v]);
        if (d >= held) break;
        const long j = pos_[v >> 1];
        const bool v_entry = at_[static_cast<size_t>(j)] == v;
        if (u_entry == v_entry) {  // 2-opt: the edges before i and j, or after them
          const long lo = std::min(i, j) - (u_entry ? 1 : 0),
                     hi = std::max(i, j) - (u_entry ? 1 : 0);
          if (hi > lo) {
            const double delta =
                dist(out(lo), out(hi)) + dist(in(lo + 1), in(hi + 1)) - edge(lo) - edge(hi);
            if (delta < best.delta) best = {delta, 1, lo + 1, hi, 0, false};
          }
        }
        for (long len = 1; len <= 3; ++len) {
          or_move(i, u_entry, j, v_entry, len, n, best);  // v's segment beside u
          or_move(j, v_entry, i, u_entry, len, n, best);  // u's segment beside v
        }
      }
    }
    if (best.kind == 0) return 0;
    auto requeue = [&](long p) {
      if (p >= 0 && p < n) push(at_[static_cast<size_t>(p)] >> 1);
    };
    if (best.kind == 1) {
      for (const long p : {best.a - 1, best.a, best.b, best.b + 1}) requeue(p);
      reverse(best.a, best.b);
    } else {
      for (const long p : {best.a - 1, best.a, best.b, best.b + 1, best.g, best.g + 1}) requeue(p);
      move(best.a, best.b, best.g, best.turn);
    }
    return best.delta;
  }

  // The segment of `len` runs at j's end v, moved so that v meets u at position i.
  void or_move(long i, bool u_entry, long j, bool v_entry, long len, long n, Best& best) const {
    const long g = u_entry ? i - 1 : i;  // the segment goes between g and g + 1
    const bool turn = u_entry == v_entry;
    const long a = v_entry ? j : j - len + 1, b = v_entry ? j + len - 1 : j;
    if (a < 0 || b >= n || (g >= a - 1 && g <= b)) return;
    const double removed = dist(out(a - 1), in(b + 1)) - edge(a - 1) - edge(b);
    const double added = turn ? dist(out(g), out(b)) + dist(in(a), in(g + 1))
                              : dist(out(g), in(a)) + dist(out(b), in(g + 1));
    const double delta = removed + added - edge(g);
    if (delta < best.delta) best = {delta, 2, a, b, g, turn};
  }

  void move(long a, long b, long g, bool turn) {
    if (turn) reverse(a, b);
    if (g > b)
      rotate(a, b + 1, g + 1);
    else
      rotate(g + 1, a, b + 1);
  }

  const Instance& in_;
  std::vector<std::vector<uint32_t>> nb_;
  std::vector<uint32_t> at_, pos_;
  std::vector<uint8_t> queued_;
  std::deque<uint32_t> queue_;
  double len_ = 0;
  long lo_ = 0, hi_ = 0;
};

// ---- The lower bound ----------------------------------------------------------------------

// Held and Karp's bound over the run ends and the depot, with each run's own edge (length 0,
// its two ends) forced into the tour: a weight pi on every end, the tree of least weighted cost
// over the ends that holds every run edge, plus the depot's two cheapest weighted edges; its
// cost less twice the weights is at most any tour's. Weights follow a subgradient on the ends'
// degrees; the trees come from candidate edges (each end's nearest), and the bound reported is
// the exact tree's, over every pair of ends, for the best weights found.
class Bound {
 public:
  // The candidates: each end's ten nearest, and the unweighted tree's edges, which keep them
  // connected.
  explicit Bound(const Instance& in) : in_(in), m_(in.ends.size()), pi_(m_, 0) {
    const auto nb = neighbour_lists(in, 10);
    for (uint32_t e = 0; e < m_; ++e)
      for (const uint32_t v : nb[e])
        if (e < v) edges_.push_back({e, v, dist(in.ends[e], in.ends[v])});
    std::vector<std::pair<uint32_t, uint32_t>> tree;
    exact_tree(&tree);
    for (const auto& [a, b] : tree) edges_.push_back({a, b, dist(in.ends[a], in.ends[b])});
  }

  // Subgradient steps on the candidate trees; every `check` steps the exact tree's value, which
  // alone counts as a bound, and its edges join the candidates (weights can make edges cheap
  // that no end had among its nearest).
  double compute(double upper, int iterations, int check) {
    std::vector<double> best_pi = pi_;
    double best = -std::numeric_limits<double>::infinity(), lambda = 2;
    int since = 0;
    std::vector<int> degree;
    std::vector<std::pair<uint32_t, uint32_t>> tree;
    for (int it = 0; it < iterations && lambda > 1e-4; ++it) {
      double l = candidate_tree(degree);
      if (it % check == 0) {
        tree.clear();
        l = exact_tree(&tree);
        for (const auto& [a, b] : tree)
          edges_.push_back({std::min(a, b), std::max(a, b), dist(in_.ends[a], in_.ends[b])});
        std::sort(edges_.begin(), edges_.end(),
                  [](const Edge& x, const Edge& y) { return x.a != y.a ? x.a < y.a : x.b < y.b; });
        edges_.erase(
            std::unique(edges_.begin(), edges_.end(),
                        [](const Edge& x, const Edge& y) { return x.a == y.a && x.b == y.b; }),
            edges_.end());
        if (l > best) {
          best = l;
          best_pi = pi_;
          since = 0;
        } else if (++since == 3) {
          lambda /= 2;
          since = 0;
        }
      }
      double norm = 0;
      for (size_t e = 0; e < m_; ++e) norm += (degree[e] - 2) * (degree[e] - 2);
      if (norm == 0) break;  // the tree is a tour
      const double t = lambda * (upper - l) / norm;
      for (size_t e = 0; e < m_; ++e) pi_[e] += t * (degree[e] - 2);
    }
    pi_ = best_pi;
    return best;
  }

 private:
  struct Edge {
    uint32_t a, b;
    double d;
  };
  double w(uint32_t a, uint32_t b, double d) const { return d + pi_[a] + pi_[b]; }

  double depot_edges(std::vector<int>* degree) const {
    uint32_t b1 = 0, b2 = 0;
    double c1 = std::numeric_limits<double>::infinity(), c2 = c1;
    for (uint32_t e = 0; e < m_; ++e) {
      const double c = dist(in_.depot, in_.ends[e]) + pi_[e];
      if (c < c1) {
        c2 = c1, b2 = b1;
        c1 = c, b1 = e;
      } else if (c < c2) {
        c2 = c, b2 = e;
      }
    }
    if (degree) ++(*degree)[b1], ++(*degree)[b2];
    return c1 + c2;
  }

  double weights() const { return std::accumulate(pi_.begin(), pi_.end(), 0.0); }

  // Kruskal over the run edges first, then the candidate edges by weighted cost.
  double candidate_tree(std::vector<int>& degree) {
    degree.assign(m_, 1);  // each end's run edge
    std::vector<uint32_t> parent(m_);
    std::iota(parent.begin(), parent.end(), 0);
    auto root = [&](uint32_t x) {
      while (parent[x] != x) x = parent[x] = parent[parent[x]];
      return x;
    };
    double cost = 0;
    for (uint32_t e = 0; e < m_; e += 2) {
      parent[e + 1] = e;
      cost += w(e, e + 1, 0);
    }
    std::sort(edges_.begin(), edges_.end(),
              [&](const Edge& x, const Edge& y) { return w(x.a, x.b, x.d) < w(y.a, y.b, y.d); });
    for (const Edge& e : edges_) {
      const uint32_t ra = root(e.a), rb = root(e.b);
      if (ra == rb) continue;
      parent[ra] = rb;
      cost += w(e.a, e.b, e.d);
      ++degree[e.a], ++degree[e.b];
    }
    return cost + depot_edges(&degree) - 2 * weights();
  }

  // Prim over every pair of ends, with each run's two ends taken into the tree together.
  double exact_tree(std::vector<std::pair<uint32_t, uint32_t>>* tree = nullptr) const {
    std::vector<double> key(m_, std::numeric_limits<double>::infinity());
    std::vector<uint32_t> from(m_, 0);
    std::vector<uint8_t> in_tree(m_, 0);
    auto add = [&](uint32_t u) {
      in_tree[u] = 1;
      for (uint32_t e = 0; e < m_; ++e) {
        if (in_tree[e]) continue;
        const double c = w(u, e, dist(in_.ends[u], in_.ends[e]));
        if (c < key[e]) key[e] = c, from[e] = u;
      }
    };
    double cost = w(0, 1, 0);
    add(0);
    add(1);
    for (size_t runs = 1; runs < m_ / 2; ++runs) {
      uint32_t u = 0;
      double k = std::numeric_limits<double>::infinity();
      for (uint32_t e = 0; e < m_; ++e)
        if (!in_tree[e] && key[e] < k) k = key[e], u = e;
      cost += k + w(u, u ^ 1, 0);
      if (tree) tree->push_back({from[u], u});
      add(u);
      add(u ^ 1);
    }
    return cost + depot_edges(nullptr) - 2 * weights();
  }

  const Instance& in_;
  size_t m_;
  std::vector<double> pi_;
  std::vector<Edge> edges_;
};

// ---- The table ----------------------------------------------------------------------------

struct Row {
  std::string name;
  size_t runs = 0;
  double as_drawn = 0, nn = 0, optimized = 0, seconds = 0, reference = 0, bound = 0;
};

Row measure(const Instance& in, double seconds, bool bound) {
  Row row;
  row.name = in.name;
  row.runs = in.n();
  std::vector<uint32_t> reading(in.n());
  for (uint32_t r = 0; r < in.n(); ++r) reading[r] = 2 * r;
  row.as_drawn = travel(in, reading);
  const auto nn = nearest_neighbour(in);
  row.nn = travel(in, nn);
  const auto t0 = Clock::now();
  const draw::Order o = draw::optimized_order(in.runs, in.depot).order;
  row.seconds = std::chrono::duration<double>(Clock::now() - t0).count();
  row.optimized = travel(in, entries_of(o));
  Reference ref(in, row.nn <= row.as_drawn ? nn : reading);
  ref.search(seconds, 1);
  row.reference = ref.length();
  if (bound && in.n() >= 3) {
    Bound b(in);
    // The exact trees cost the square of the ends: fewer of them on the larger texts.
    const bool small = in.ends.size() <= 20000;
    row.bound =
        b.compute(std::min(row.reference, row.optimized), small ? 400 : 300, small ? 10 : 60);
  }
  return row;
}

void print(const Row& r) {
  const double best = std::min(r.reference, r.optimized);
  std::printf(
      "%-22s %6zu runs  drawn %7.0f  nn %7.0f  opt %7.0f %6.3f s  ref %7.0f  bound %7.0f  "
      "opt/best %.3f  best/bound %.3f  opt/nn %.3f\n",
      r.name.c_str(), r.runs, r.as_drawn, r.nn, r.optimized, r.seconds, r.reference, r.bound,
      r.optimized / best, r.bound > 0 ? best / r.bound : 0, r.optimized / r.nn);
  std::fflush(stdout);
}

std::vector<size_t> sizes_of(const std::string& list) {
  std::vector<size_t> out;
  std::stringstream ss(list);
  for (std::string item; std::getline(ss, item, ',');) out.push_back(std::stoul(item));
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  double seconds = 60;
  std::string dir = "/usr/share/hershey-fonts", sizes = "2048,10240";
  unsigned jobs = std::max(1u, std::thread::hardware_concurrency() / 2);
  size_t large = 0;
  bool bound = true;
  for (int a = 1; a < argc; a += 2) {
    const std::string k = argv[a];
    if (k == "--no-bound") {
      bound = false;
      --a;
      continue;
    }
    if (a + 1 == argc) {
      std::fprintf(stderr, "tour_bench: %s wants a value\n", k.c_str());
      return 2;
    }
    const std::string v = argv[a + 1];
    if (k == "--seconds")
      seconds = std::stod(v);
    else if (k == "--sizes")
      sizes = v;
    else if (k == "--jobs")
      jobs = static_cast<unsigned>(std::stoul(v));
    else if (k == "--fonts")
      dir = v;
    else if (k == "--large")
      large = std::stoul(v);
    else {
      std::fprintf(stderr, "tour_bench: unknown option %s\n", k.c_str());
      return 2;
    }
  }
  const char* const fonts[] = {"futural", "scripts", "gothiceng"};
  std::vector<std::vector<uint8_t>> bytes(3);
  std::vector<fontfile::LoadedFont> loaded(3);
  for (size_t f = 0; f < 3; ++f)
    if (!load_hershey(dir + "/" + fonts[f] + ".jhf", bytes[f], loaded[f])) {
      std::fprintf(stderr, "tour_bench: %s/%s.jhf: cannot be read or imported\n", dir.c_str(),
                   fonts[f]);
      return 1;
    }

  if (large > 0) {
    const Instance in = make_instance(loaded[0], "futural prose", prose(large, false), 200);
    const auto t0 = Clock::now();
    const draw::Order o = draw::optimized_order(in.runs, in.depot).order;
    const double s = std::chrono::duration<double>(Clock::now() - t0).count();
    const double opt = travel(in, entries_of(o));
    // Nearest neighbour over the runs as given, and over the runs of the file written, where
    // runs the order put end to end are one.
    const double nn = travel(in, nearest_neighbour(in));
    Instance joined = in;
    joined.runs = draw::ordered_runs(in.runs, o, draw::kJoinTolerance);
    joined.ends.clear();
    for (size_t r = 0; r < joined.runs.size(); ++r) {
      joined.ends.push_back(joined.runs.first(r));
      joined.ends.push_back(joined.runs.last(r));
    }
    const double nn_joined = travel(joined, nearest_neighbour(joined));
    std::printf(
        "%zu bytes of futural prose, %zu runs (%zu as written): optimized %.0f mm in %.3f s; "
        "nearest neighbour %.0f mm (%.3f of it), over the runs as written %.0f mm (%.3f)\n",
        large, in.n(), joined.n(), opt, s, nn, opt / nn, nn_joined, opt / nn_joined);
    return 0;
  }

  std::vector<Instance> instances;
  for (const size_t size : sizes_of(sizes))
    for (size_t f = 0; f < 3; ++f)
      for (const Kind& k : kKinds)
        instances.push_back(make_instance(
            loaded[f],
            std::string(fonts[f]) + " " + k.name + " " + std::to_string(size / 1024) + "KB",
            k.text(size), k.width));
  std::vector<Row> rows(instances.size());
  std::atomic<size_t> next{0};
  std::mutex out;
  std::vector<std::thread> pool;
  for (unsigned t = 0; t < jobs; ++t)
    pool.emplace_back([&] {
      for (size_t i; (i = next++) < instances.size();) {
        rows[i] = measure(instances[i], seconds, bound);
        const std::lock_guard<std::mutex> lock(out);
        print(rows[i]);
      }
    });
  for (auto& t : pool) t.join();
  double worst = 0;
  std::string where;
  for (const Row& r : rows) {
    const double q = r.optimized / std::min(r.reference, r.optimized);
    if (q > worst) worst = q, where = r.name;
  }
  std::printf("worst optimized / best found: %.3f (%s)\n", worst, where.c_str());
  return 0;
}
