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

// One contour of a glyph as the font holds it, in font units: each point on the curve or a
// quadratic (TrueType) or cubic (CFF) control point.
enum class PointKind : uint8_t { On, Quadratic, Cubic };
struct OutlineContour {
  std::vector<PathPoint> points;
  std::vector<PointKind> kinds;  // one a point
};

// The stroke a contour traces when it goes out and comes back the same way (p0 .. pn .. p1),
// each point within `tolerance` of its twin and of the same kind: its points p0 .. pn; empty
// when the contour does not retrace itself.
OutlineContour retraced(const OutlineContour& contour, double tolerance);

// A glyph's strokes made of its contours the chosen way, curves flattened within `tolerance`
// font units for the centre lines. Fails with the contour as the place ("contour 2") when its
// control points do not follow one another as the formats have them, or, in a single-stroke
// font, when it does not retrace itself; with no place when no centre line can be made.
Result<std::vector<SourceSubpath>> glyph_strokes(const std::vector<OutlineContour>& contours,
                                                 OtfStrokes how, double tolerance);

}  // namespace formats
