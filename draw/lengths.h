// Lengths as people write them: a number with a unit (mm, cm, in, pt; a bare number is mm),
// pages by name or size, and points.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "formats/result.h"

namespace draw {

// The longest length a drawing takes, either way: 10 m; anything beyond is a slip.
inline constexpr double kMostLengthMm = 10000;

// A number as a message shows it: at most three decimals and no needless zeros ("0.5", "4096",
// "10000.1"), or four figures when it is too small or too large for that ("1e-300").
std::string shown_number(double v);
// "V is not a finite number" as an error of the setting NAME, or nothing when V is finite.
// Every floating setting passes here first: a nan compares false with every bound, so that it
// would slip past a range and reach loops that then never end.
std::optional<formats::Error> finite_problem(const char* name, double v);
// "V is outside LO..HI" as an error of the setting NAME, or nothing when V lies within; nan and
// inf are refused as finite_problem refuses them.
std::optional<formats::Error> outside_problem(const char* name, double v, double lo, double hi);

// Millimetres, or std::nullopt when the text is not a number with a known unit.
std::optional<double> parse_length(std::string_view text);

struct PageSize {
  double width = 0, height = 0;  // mm
};
// A4, A3, A5 or letter (any case), or WxH with a unit after each or only after the last:
// "100x150mm", "4inx6in".
std::optional<PageSize> parse_page(std::string_view text);

struct LengthPair {
  double x = 0, y = 0;  // mm
};
// X,Y: two lengths, "5,10", "0.5in,1in".
std::optional<LengthPair> parse_length_pair(std::string_view text);

}  // namespace draw
