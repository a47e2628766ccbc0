/*
 * Builds CLI11 validators that parse an option's text and return an empty string to accept it or a
 * message to refuse it. Their lambdas capture limits and wording by value, since they run after
 * the factory has returned. The whole-number check runs the range check first and then parses
 * again as an integer.
 */
#include "strokefont/arguments.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace strokefont {

namespace {

// Prints 64 as 64 and 0.01 as 0.01, without the padding zeros of std::to_string.
std::string plain(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.10g", v);
  return buf;
}

}  // namespace

CLI::Validator a_number(const std::string& what) {
  return CLI::Validator(
      [what](std::string& text) -> std::string {
        char* end = nullptr;
        (void)std::strtod(text.c_str(), &end);
        // Parsing must consume something and reach the terminator; 10mm stops at the first m.
        if (text.empty() || end == text.c_str() || *end != 0)
          return text + " is not a number" + (what.empty() ? "" : ": " + what);
        return std::string();
      },
      "", "number");
}

CLI::Validator number_in(double lo, double hi) {
  const std::string range = plain(lo) + ".." + plain(hi);
  return CLI::Validator(
      [lo, hi, range](std::string& text) -> std::string {
        char* end = nullptr;
        const double v = std::strtod(text.c_str(), &end);
        if (text.empty() || end == text.c_str() || *end != 0) return text + " is not a number";
        // This must precede the range test, because nan compares false with both limits and would
        // pass it.
        if (!std::isfinite(v)) return text + " is not a finite number; give one in " + range;
        if (v < lo || v > hi) return text + " is outside " + range;
        return std::string();
      },
      range, "number in " + range);
}

CLI::Validator whole_number_in(int64_t lo, int64_t hi) {
  const std::string range = std::to_string(lo) + ".." + std::to_string(hi);
  const CLI::Validator in_range = number_in(static_cast<double>(lo), static_cast<double>(hi));
  return CLI::Validator(
      [in_range, range](std::string& text) -> std::string {
        std::string why = in_range(text);
        if (!why.empty()) return why;
        // In range as a number; the integer parser takes only plain decimal digits.
        char* end = nullptr;
        // strtoll reports overflow through errno but does not clear it on success. With 1..100,
        // 1e2 passes the range check as 100 and is refused here, since parsing stops at e.
        errno = 0;
        (void)std::strtoll(text.c_str(), &end, 10);
        if (errno != 0 || end == text.c_str() || *end != 0)
          return text + " is not a whole number; give one in " + range;
        return std::string();
      },
      range, "whole number in " + range);
}

}  // namespace strokefont
