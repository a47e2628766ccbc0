#include "strokefont/arguments.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace strokefont {

namespace {

std::string plain(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.10g", v);
  return buf;
}

}  // namespace

CLI::Validator number_in(double lo, double hi) {
  const std::string range = plain(lo) + ".." + plain(hi);
  return CLI::Validator(
      [lo, hi, range](std::string& text) -> std::string {
        char* end = nullptr;
        const double v = std::strtod(text.c_str(), &end);
        if (text.empty() || end == text.c_str() || *end != 0) return text + " is not a number";
        if (!std::isfinite(v)) return text + " is not a finite number; give one in " + range;
        if (v < lo || v > hi) return text + " is outside " + range;
        return std::string();
      },
      range, "number in " + range);
}

}  // namespace strokefont
