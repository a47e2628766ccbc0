// Outline fonts (TrueType, OpenType with TrueType or CFF outlines, WOFF, WOFF2, collections) as
// stroked fonts, read by FreeType from memory through the font's Unicode cmap.
//
// Three ways to make strokes of outlines:
// - a single-stroke font, whose every contour goes out along a line and comes back the same way
//   (so that it has no area and a machine follows the line): each contour becomes the stroke it
//   traces. Told per font, when every contour of the glyphs imported retraces itself.
// - outline: each contour becomes a closed run, for engraving the letters' outlines.
// - centre line: the centre lines of the filled glyph (formats/centre_line.h).
// Advances, heights and codes as every importer makes them (formats/glyph_import.h); hinting and
// kerning are ignored.
#pragma once

#include <bitset>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fontfile/writer.h"
#include "formats/centre_line.h"
#include "formats/encoding.h"
#include "formats/glyph_import.h"
#include "formats/result.h"

namespace formats {

enum class OtfStrokes {
  SingleStroke,  // the font must be a single-stroke font
  Outline,       // each contour a closed run
  CentreLine,    // the centre lines of the filled glyph
};

struct OtfImportOptions {
  OtfStrokes strokes = OtfStrokes::SingleStroke;
  int cap = 21;  // grid units the capitals' height becomes; 0: the largest at which all fit
  std::bitset<256> codes = std::bitset<256>().set();
  bool skip_unfit = false;  // leave out a glyph that does not fit or has no centre line
  Encoding encoding = Encoding::Latin1;
  long face = 0;            // the face of a collection
  std::string source_name;  // the file's name, for the prefix text
};

struct OtfImport {
  fontfile::FontDef font;
  int cap = 0;
  double scale = 0;                   // grid units a font unit
  bool single_stroke = false;         // every contour retraced itself
  std::vector<SkippedGlyph> skipped;  // glyphs missing from the font, not fitting, broken
  std::vector<std::string> notes;     // said once: what kind of font it was taken for
};

// A font from an outline font's bytes.
Result<OtfImport> import_otf(std::string_view bytes, const OtfImportOptions& options);

// The stroke a contour traces when it goes out and comes back the same way (p0 .. pn .. p1),
// each point within `tolerance` of its twin: its points p0 .. pn, on the curve or off it as the
// contour gives them (`on` says which); empty when the contour does not retrace itself.
struct TracedStroke {
  std::vector<PathPoint> points;
  std::vector<bool> on;
};
TracedStroke retraced(const std::vector<PathPoint>& contour, const std::vector<bool>& on,
                      double tolerance);

}  // namespace formats
