/*
 * Reads lengths, page sizes and pairs typed as text into millimetres, and writes numbers back as
 * short text for error messages. The parsers share one path: a leading number is read, and
 * everything after it must be a known unit, so stray characters or a space before the unit make
 * the result empty. Range checks are separate and report a formats::Error naming the setting.
 */
#include "draw/lengths.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>

namespace draw {

namespace {

// Changes ASCII letters only and keeps the length, so parse_page can use a position found in the
// lowered copy on the original text.
std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// mm per unit, or 0 for no unit known.
double unit_mm(std::string_view unit) {
  const std::string u = lower(unit);
  if (u.empty() || u == "mm") return 1;
  if (u == "cm") return 10;
  if (u == "in") return 25.4;
  if (u == "pt") return 25.4 / 72;
  return 0;
}

// A number at the start of `text`: its value and how many characters it takes.
std::optional<std::pair<double, size_t>> leading_number(std::string_view text) {
  double v = 0;
  // from_chars takes no leading plus, so it is stepped over; the count returned below still
  // includes it.
  const char* begin = text.data() + (text.starts_with('+') ? 1 : 0);
  const auto r = std::from_chars(begin, text.data() + text.size(), v);
  // from_chars also reads "inf" and "nan" as numbers, hence the second test.
  if (r.ec != std::errc() || !std::isfinite(v)) return std::nullopt;
  return std::pair{v, static_cast<size_t>(r.ptr - text.data())};
}

}  // namespace

std::optional<double> parse_length(std::string_view text) {
  const auto n = leading_number(text);
  if (!n) return std::nullopt;
  const double per = unit_mm(text.substr(n->second));
  if (per == 0) return std::nullopt;
  return n->first * per;
}

std::optional<PageSize> parse_page(std::string_view text) {
  const std::string name = lower(text);
  if (name == "a3") return PageSize{297, 420};
  if (name == "a4") return PageSize{210, 297};
  if (name == "a5") return PageSize{148, 210};
  if (name == "letter") return PageSize{215.9, 279.4};
  const size_t x = name.find('x');
  if (x == std::string::npos) return std::nullopt;
  const std::string_view w = std::string_view(text).substr(0, x);
  const std::string_view h = std::string_view(text).substr(x + 1);
  const auto hn = leading_number(h);
  const auto wn = leading_number(w);
  if (!hn || !wn) return std::nullopt;
  // "100x150mm": the one unit serves both.
  const std::string_view w_unit = w.substr(wn->second);
  const std::string_view h_unit = h.substr(hn->second);
  const double h_per = unit_mm(h_unit);
  // A width without a unit takes the height's: "10x15cm" gives 100 by 150 mm. The reverse does not
  // hold: "10cmx15" is 100 by 15 mm.
  const double w_per = w_unit.empty() ? h_per : unit_mm(w_unit);
  if (w_per == 0 || h_per == 0) return std::nullopt;
  return PageSize{wn->first * w_per, hn->first * h_per};
}

std::optional<LengthPair> parse_length_pair(std::string_view text) {
  // Each side has its own unit: "1cm,2" gives 10 and 2. A second comma falls into the last unit
  // and fails.
  const size_t comma = text.find(',');
  if (comma == std::string_view::npos) return std::nullopt;
  const auto x = parse_length(text.substr(0, comma));
  const auto y = parse_length(text.substr(comma + 1));
  if (!x || !y) return std::nullopt;
  return LengthPair{*x, *y};
}

std::string shown_number(double v) {
  char buf[48];
  const double a = std::abs(v);
  // Three decimals would show 0.0004 as 0, and huge values would overrun the buffer. The negated
  // comparison also sends NaN here.
  if (v != 0 && (!(a >= 0.001) || a >= 1e12)) {
    std::snprintf(buf, sizeof buf, "%.4g", v);
    return buf;
  }
  std::snprintf(buf, sizeof buf, "%.3f", v);
  std::string s = buf;
  while (s.back() == '0') s.pop_back();
  // 100 is "100.000", then "100.", then "100"; the point stops the loop before it reaches the
  // whole digits.
  if (s.back() == '.') s.pop_back();
  return s == "-0" ? "0" : s;
}

std::optional<formats::Error> finite_problem(const char* name, double v) {
  if (std::isfinite(v)) return std::nullopt;
  return formats::Error{"", shown_number(v) + " is not a finite number", name};
}

std::optional<formats::Error> outside_problem(const char* name, double v, double lo, double hi) {
  // Goes first because NaN fails both comparisons below and would be reported as out of range.
  // Both bounds are allowed values.
  if (auto e = finite_problem(name, v)) return e;
  if (v >= lo && v <= hi) return std::nullopt;
  return formats::Error{
      "", shown_number(v) + " is outside " + shown_number(lo) + ".." + shown_number(hi), name};
}

}  // namespace draw
