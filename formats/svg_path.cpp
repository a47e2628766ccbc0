#include "formats/svg_path.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>

namespace formats {

namespace {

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
  char command() {
    skip_separators(false);
    return s_[pos_++];
  }
  // number ::= sign? (digits ("." digits?)? | "." digits) exponent?
  bool number(double& out) {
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
      size_t q = p + 1;
      if (q < s_.size() && (s_[q] == '+' || s_[q] == '-')) ++q;
      if (q < s_.size() && std::isdigit(static_cast<unsigned char>(s_[q]))) {
        while (q < s_.size() && std::isdigit(static_cast<unsigned char>(s_[q]))) ++q;
        p = q;
      }
    }
    const std::string text(s_.substr(start, p - start));
    out = std::strtod(text.c_str(), nullptr);
    if (!std::isfinite(out)) return false;
    pos_ = p;
    return true;
  }
  size_t position() const { return pos_ + 1; }  // counted from 1, for messages

 private:
  std::string_view s_;
  size_t pos_ = 0;
};

// Lines along a curve: n pieces, n chosen from the bound on the second derivative, so that no
// piece strays more than the tolerance from the curve between its ends.
template <typename Curve>
void flatten(Subpath& out, double second_derivative_bound, double tolerance, Curve at) {
  const double n = std::ceil(std::sqrt(second_derivative_bound / (8 * tolerance)));
  const int pieces = static_cast<int>(std::clamp(n, 1.0, 4096.0));
  for (int k = 1; k <= pieces; ++k) out.push_back(at(static_cast<double>(k) / pieces));
}

double norm(double x, double y) {
  return std::hypot(x, y);
}

void flatten_quadratic(Subpath& out, PathPoint p0, PathPoint p1, PathPoint p2, double tolerance) {
  flatten(out, 2 * norm(p0.x - 2 * p1.x + p2.x, p0.y - 2 * p1.y + p2.y), tolerance, [&](double t) {
    const double u = 1 - t;
    return PathPoint{u * u * p0.x + 2 * u * t * p1.x + t * t * p2.x,
                     u * u * p0.y + 2 * u * t * p1.y + t * t * p2.y};
  });
}

}  // namespace

PathResult parse_path(std::string_view d, double tolerance) {
  PathResult r;
  Scanner in(d);
  PathPoint pen, start, last_control;
  char previous = 0;
  auto fail = [&](const std::string& what) {
    r.subpaths.clear();
    r.error = what + " at character " + std::to_string(in.position());
    return r;
  };
  auto current = [&]() -> Subpath& {
    if (r.subpaths.empty()) r.subpaths.push_back({pen});
    return r.subpaths.back();
  };

  while (!in.at_end()) {
    const char c = in.command();
    const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const bool rel = c != upper;
    if (std::string_view("MLHVCSQTZ").find(upper) == std::string_view::npos)
      return fail(std::string("unknown path command '") + c + "'");
    if (previous == 0 && upper != 'M') return fail("a path must begin with a move-to");
    if (upper == 'Z') {
      current().push_back(start);
      pen = start;
      previous = upper;
      continue;
    }
    bool first_set = true;
    do {
      const PathPoint base = rel ? pen : PathPoint{};
      auto read = [&](double& v) { return in.number(v); };
      double a[6] = {};
      const int want = upper == 'H' || upper == 'V'   ? 1
                       : upper == 'C'                 ? 6
                       : upper == 'S' || upper == 'Q' ? 4
                                                      : 2;
      for (int k = 0; k < want; ++k)
        if (!read(a[k]))
          return fail(std::string("command '") + c + "' needs " + std::to_string(want) +
                      " numbers");
      switch (upper) {
        case 'M':
          pen = {base.x + a[0], base.y + a[1]};
          if (first_set) {
            r.subpaths.push_back({pen});
            start = pen;
          } else {
            current().push_back(pen);  // coordinates after a move-to are line-tos
          }
          last_control = pen;
          break;
        case 'L':
        case 'H':
        case 'V':
        case 'T':
          if (upper == 'L') pen = {base.x + a[0], base.y + a[1]};
          if (upper == 'H') pen.x = (rel ? pen.x : 0) + a[0];
          if (upper == 'V') pen.y = (rel ? pen.y : 0) + a[0];
          if (upper == 'T') {
            const PathPoint p0 = pen;
            const PathPoint p1 =
                previous == 'Q' || previous == 'T'
                    ? PathPoint{2 * pen.x - last_control.x, 2 * pen.y - last_control.y}
                    : pen;
            const PathPoint p2{base.x + a[0], base.y + a[1]};
            flatten_quadratic(current(), p0, p1, p2, tolerance);
            last_control = p1;
            pen = p2;
            break;
          }
          current().push_back(pen);
          last_control = pen;
          break;
        case 'Q': {
          const PathPoint p0 = pen, p1{base.x + a[0], base.y + a[1]},
                          p2{base.x + a[2], base.y + a[3]};
          flatten_quadratic(current(), p0, p1, p2, tolerance);
          last_control = p1;
          pen = p2;
          break;
        }
        case 'C':
        case 'S': {
          const PathPoint p0 = pen;
          PathPoint p1, p2, p3;
          if (upper == 'C') {
            p1 = {base.x + a[0], base.y + a[1]};
            p2 = {base.x + a[2], base.y + a[3]};
            p3 = {base.x + a[4], base.y + a[5]};
          } else {
            p1 = previous == 'C' || previous == 'S'
                     ? PathPoint{2 * pen.x - last_control.x, 2 * pen.y - last_control.y}
                     : pen;
            p2 = {base.x + a[0], base.y + a[1]};
            p3 = {base.x + a[2], base.y + a[3]};
          }
          const double bound = 6 * std::max(norm(p0.x - 2 * p1.x + p2.x, p0.y - 2 * p1.y + p2.y),
                                            norm(p1.x - 2 * p2.x + p3.x, p1.y - 2 * p2.y + p3.y));
          flatten(current(), bound, tolerance, [&](double t) {
            const double u = 1 - t;
            const double b0 = u * u * u, b1 = 3 * u * u * t, b2 = 3 * u * t * t, b3 = t * t * t;
            return PathPoint{b0 * p0.x + b1 * p1.x + b2 * p2.x + b3 * p3.x,
                             b0 * p0.y + b1 * p1.y + b2 * p2.y + b3 * p3.y};
          });
          last_control = p2;
          pen = p3;
          break;
        }
      }
      previous = upper;
      first_set = false;
    } while (in.next_is_number());
  }
  return r;
}

}  // namespace formats
