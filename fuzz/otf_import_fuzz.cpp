// The outline import's own part, after FreeType has read a glyph: contours of points, each on
// the curve or a control point, made into strokes each of the three ways. Strokes or a clean
// error, never a fault; every point finite.
//
// The input: one byte choosing the way (single-stroke, outline, centre line), then five bytes a
// point: x and y as little-endian 16-bit font units, and a byte whose low two bits are the
// point's kind (on, quadratic, cubic) and whose top bit ends the contour.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "formats/otf_import.h"

namespace {

int16_t int16_at(const uint8_t* p) {
  return static_cast<int16_t>(static_cast<uint16_t>(p[0]) | static_cast<uint16_t>(p[1] << 8));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const auto how = static_cast<formats::OtfStrokes>(data[0] % 3);
  std::vector<formats::OutlineContour> contours(1);
  for (size_t at = 1; 5 <= size - at; at += 5) {
    const uint8_t flags = data[at + 4];
    formats::OutlineContour& c = contours.back();
    c.points.push_back(
        {static_cast<double>(int16_at(data + at)), static_cast<double>(int16_at(data + at + 2))});
    const int kind = flags & 3;
    c.kinds.push_back(kind == 1   ? formats::PointKind::Quadratic
                      : kind == 2 ? formats::PointKind::Cubic
                                  : formats::PointKind::On);
    if (flags & 0x80) contours.emplace_back();
  }
  if (contours.back().points.empty()) contours.pop_back();
  const auto r = formats::glyph_strokes(contours, how, 2);
  if (!r.ok()) return 0;
  for (const formats::SourceSubpath& sp : r.value())
    for (const formats::PathSegment& s : sp.segments)
      if (!std::isfinite(s.to.x) || !std::isfinite(s.to.y)) std::abort();
  return 0;
}
