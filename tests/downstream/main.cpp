// glyphs FONT [CODE]: the number of glyphs a font lists and the polylines of one of them.
#include <cstdio>
#include <cstdlib>

#include "fontfile/files.h"
#include "fontfile/lines.h"
#include "fontfile/load.h"

// Reads the font with the fontfile library alone and prints whether it keeps to the limits, then a
// line of x,y pairs for each polyline of the chosen glyph; a code without a glyph still ends with
// status 0.
int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: glyphs FONT [CODE]\n");
    return 1;
  }
  const auto bytes = fontfile::read_file(argv[1]);
  if (!bytes) {
    std::perror(argv[1]);
    return 1;
  }
  const fontfile::LoadedFont font =
      fontfile::load_font(fontfile::ByteView(bytes->data(), bytes->size()));
  std::printf("%zu glyphs, %s\n", font.glyphs.size(),
              font.within_limits() ? "within the limits" : "outside the limits");
  // Base 0 reads decimal, hex and octal, so 65, 0x41 and 0101 name 'A'.
  const int code = argc > 2 ? static_cast<int>(std::strtol(argv[2], nullptr, 0)) : 'A';
  const fontfile::Glyph* g = font.glyph(code);
  if (!g) return 0;
  for (const fontfile::Polyline& line : fontfile::glyph_lines(g->strokes)) {
    const char* sep = "";
    for (const fontfile::Point& p : line) {
      std::printf("%s%d,%d", sep, p.x, p.y);
      sep = " ";
    }
    std::printf("\n");
  }
  return 0;
}
