// Lengths on the command line: a number with a unit (mm, cm, in, pt; a bare number is mm),
// pages by name or size, and points.
#pragma once

#include <optional>
#include <string_view>

namespace strokefont {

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

}  // namespace strokefont
