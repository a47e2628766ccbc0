// The format's limits on a glyph, in one place: where its points lie on the grid and how far its
// advance reaches. Every reader, writer and importer checks against these, and the editor's page
// is handed them (format_limits) rather than keeping a copy.
#pragma once

#include <cmath>
#include <string>

namespace fontfile {

// A stroke word holds each coordinate in 7 bits, two's complement.
inline constexpr int kMinCoordinate = -64;
inline constexpr int kMaxCoordinate = 63;
// The width table holds a signed byte a code.
inline constexpr int kMinWidth = -128;
inline constexpr int kMaxWidth = 127;
// The header's first code is a signed byte read as unsigned: the range starts at 0x7f at most.
inline constexpr int kMaxFirstCode = 0x7f;
inline constexpr int kMaxCode = 0xff;

// Whether a coordinate, a point or a width lies within the limits.
constexpr bool fits_grid(long v) {
  return v >= kMinCoordinate && v <= kMaxCoordinate;
}
constexpr bool fits_grid(long x, long y) {
  return fits_grid(x) && fits_grid(y);
}
constexpr bool fits_width(long w) {
  return w >= kMinWidth && w <= kMaxWidth;
}
// The same for a value that is yet to be rounded to the grid (half away from 0, as lround does):
// false for NaN.
inline bool rounds_into_grid(double v) {
  return v > kMinCoordinate - 0.5 && v < kMaxCoordinate + 0.5;
}
inline bool rounds_into_width(double w) {
  return w > kMinWidth - 0.5 && w < kMaxWidth + 0.5;
}
// The nearest coordinate on the grid.
inline int clamp_to_grid(double v) {
  return static_cast<int>(std::lround(std::fmin(std::fmax(v, kMinCoordinate), kMaxCoordinate)));
}
inline int clamp_to_width(double w) {
  return static_cast<int>(std::lround(std::fmin(std::fmax(w, kMinWidth), kMaxWidth)));
}

// "-64..63" and "-128..127", as messages give the ranges.
inline std::string grid_range() {
  return std::to_string(kMinCoordinate) + ".." + std::to_string(kMaxCoordinate);
}
inline std::string width_range() {
  return std::to_string(kMinWidth) + ".." + std::to_string(kMaxWidth);
}

// The limits as plain values, for a program that hands them on (the editor to its page).
struct FormatLimits {
  int min_coordinate = kMinCoordinate, max_coordinate = kMaxCoordinate;
  int min_width = kMinWidth, max_width = kMaxWidth;
  int max_first_code = kMaxFirstCode, max_code = kMaxCode;
};
inline constexpr FormatLimits kFormatLimits{};

}  // namespace fontfile
