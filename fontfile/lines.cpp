#include "fontfile/lines.h"

namespace fontfile {

std::vector<Polyline> glyph_lines(const STROKE* strokes, size_t count) {
  enum : int8_t { kEnd = 0, kScan = 1, kMove = 2, kLine = 3 };
  std::vector<Polyline> lines;
  Point pen;
  bool drawing = false;  // the last stroke was a "Line To", so the next one continues its run
  for (size_t k = 0; k < count; ++k) {
    const STROKE& s = strokes[k];
    if (s.opcode == kEnd) break;
    if (s.opcode == kScan) continue;
    const Point to{s.x, s.y};
    if (s.opcode == kMove) {
      drawing = false;
    } else {
      if (!drawing) lines.push_back({pen});
      lines.back().push_back(to);
      drawing = true;
    }
    pen = to;
  }
  return lines;
}

}  // namespace fontfile
