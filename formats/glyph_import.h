// Glyphs drawn in a source's own units (an SVG font's, an outline font's) brought onto the grid
// the one way every importer does it: scaled so that a measured height becomes the cap height,
// every subpath fitted to the grid (formats/path_fit.h), a glyph that does not fit refused or
// left out, and the guide lines measured from what was fitted.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "fontfile/writer.h"
#include "formats/encoding.h"
#include "formats/heights.h"
#include "formats/result.h"
#include "formats/svg_path.h"

namespace formats {

// The cap heights an import scales to, in grid units.
inline constexpr int kMinImportCap = 1;
inline constexpr int kMaxImportCap = 63;

// A glyph of the source not imported, and why.
struct SkippedGlyph {
  std::string glyph;   // "glyph 'semicolon' (unicode ";")"
  Says reason;         // "point 4006,120 (grid 120.2,3.6) lies outside -64..63 at cap 21"
  bool unfit = false;  // left out by skip_unfit: the glyph does not fit the grid
};

// One glyph as the source draws it, in the source's units with Y upward.
struct SourceGlyph {
  int code = 0;
  std::string label;  // how messages name it: "glyph 'A' (unicode "A")"
  double advance = 0;
  std::string advance_text;  // the advance as messages give it: "horiz-adv-x 500"
  std::vector<SourceSubpath> subpaths;
  std::vector<PathPoint> extremes;  // the points that bound it (see extreme_points)
  bool draws = false;               // some subpath has a segment

  // Adds a subpath, and what bounds it.
  void add(SourceSubpath subpath);
};

// How far up and down the glyphs that draw reach, in the source's units.
Heights source_heights(const std::vector<SourceGlyph>& glyphs);

struct FittedGlyphs {
  std::vector<fontfile::GlyphDef> glyphs;  // in code order
  int cap = 0;                             // the cap height used, in grid units
  std::vector<SkippedGlyph> skipped;       // the glyphs left out as not fitting
};

// The glyphs on the grid, `cap_height` source units becoming `cap` grid units (0: the largest
// cap, up to kMaxImportCap, at which every glyph fits). A glyph that does not fit fails the
// whole, naming it and the largest cap that would do, unless `skip_unfit` leaves it out. The
// glyphs must be in code order.
Result<FittedGlyphs> fit_glyphs(std::vector<SourceGlyph> glyphs, double cap_height, int cap,
                                bool skip_unfit);

// The prefix text an import gives its font, "LFF font Cursive from cursive.lff, by Rallaz": the
// kind of font, its family, the file it came from and its author, each left out when empty
// ("LFF font from cursive.lff" for a file that names no family, "LFF font Cursive" from a
// caller that names no file).
std::string import_text(std::string_view kind, std::string_view family, std::string_view source,
                        std::string_view author = {});

// A font of the fitted glyphs: the cap line at `cap`, the base and descender lines measured,
// the font names from `family` (its first four letters and digits), `text` (UTF-8) as the
// prefix text, or `fallback` when `text` holds a character beyond Latin-1, with the line
// "Encoding: NAME" of the code page the codes were chosen by (none for Latin-1). Fails when the
// first code lies above what the format allows.
Result<fontfile::FontDef> imported_font(FittedGlyphs fitted, std::string_view family,
                                        std::string_view text, std::string_view fallback,
                                        Encoding encoding = Encoding::Latin1);

}  // namespace formats
