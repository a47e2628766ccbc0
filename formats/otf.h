// A stroked font as an installable outline font: TrueType-flavoured OpenType (.ttf, .otf) or the
// same compressed as WOFF2.
//
// Every glyph's drawn lines are widened by a round pen (formats/outline_font.h), or, in a
// single-line font, each run is a contour that retraces itself and encloses nothing, for the
// programs of cutters, engravers and plotters that follow a font's contours. The grid's
// origin is font units (0, 0); a grid unit is units_per_em / (cap - dec) font units; an advance
// is the width times that, rounded half up. Glyph 0 is .notdef, a box; then every code that has a
// character in the encoding, in code order, mapped by cmap (formats 4 for Unicode and Windows)
// and named in post by its character, as export-svg names them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "fontfile/load.h"
#include "formats/encoding.h"
#include "formats/result.h"

namespace formats {

enum class OutlineContainer { Sfnt, Woff2 };

// The pen's width in grid units, and the font units from the descender line to the cap line.
inline constexpr double kMinOutlineWeight = 0.01, kMaxOutlineWeight = 64;
inline constexpr int kMinUnitsPerEm = 16, kMaxUnitsPerEm = 16384;

struct OutlineFontOptions {
  double weight = 1;        // the pen's width in grid units, kMinOutlineWeight..kMaxOutlineWeight
  int units_per_em = 1000;  // kMinUnitsPerEm..kMaxUnitsPerEm
  std::string family;       // UTF-8; empty: the prefix record's font name, else the header's
  // Its words give the weight class and the italic bit; empty: "Regular", or "Single Line" for a
  // single-line font, so that it installs beside the outline font of its family.
  std::string style;
  bool single_line = false;              // contours that retrace the lines, not the pen's outlines
  Encoding encoding = Encoding::Latin1;  // which character each code stands for
  OutlineContainer container = OutlineContainer::Sfnt;
  // head's dates, in seconds since 1970; none given: SOURCE_DATE_EPOCH when it holds such a
  // number, so that a build can be repeated, else now. Every front end leaves it to this.
  std::optional<int64_t> created;
};

struct OutlineFont {
  std::vector<uint8_t> bytes;
  std::vector<Error> warnings;  // what was made of what the font could not say, each with its place
};

// Fails, with the place, when no glyph draws anything, a name is not UTF-8, an outline does not
// fit TrueType's 16-bit coordinates, or a container cannot be made.
Result<OutlineFont> outline_font(const fontfile::LoadedFont& font,
                                 const OutlineFontOptions& options);

// The weight class (100 to 900) and italic flag that a style's words name: "Bold Italic" is
// 700 and italic; words it does not know leave 400 upright.
struct StyleClass {
  uint16_t weight_class = 400;
  bool italic = false;
};
StyleClass style_class(const std::string& style);

// The names programs group fonts by. Of four styles to a family (Regular, Bold, Italic, Bold
// Italic), the style's italic word makes the subfamily Italic and a bold one Bold; any other word
// ("Light", "Heavy") joins the family name, and the typographic family and style then keep the
// names as given: "Heavy Oblique" of F is family "F Heavy", subfamily "Italic", typographic
// "F" and "Heavy Oblique".
struct FontNames {
  std::string family, subfamily;  // name IDs 1 and 2
  bool bold = false;              // the subfamily is Bold or Bold Italic
  bool typographic = false;       // IDs 16 and 17 differ from 1 and 2: write them
};
FontNames font_names(const std::string& family, const std::string& style);

}  // namespace formats
