// SVG fonts, the form plotter and engraver tools trade single-line fonts in: one <font> with a
// <font-face> and a <glyph unicode=".." d="M .. L .."> a character, open polylines in font
// units with Y upward.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "fontfile/load.h"
#include "fontfile/writer.h"
#include "formats/encoding.h"
#include "formats/result.h"

namespace formats {

// The cap-heights an import scales to, in grid units, and the font units an export gives a grid
// unit.
inline constexpr int kMinSvgCap = 1;
inline constexpr int kMaxSvgCap = 63;
inline constexpr int kMinSvgUnits = 1;
inline constexpr int kMaxSvgUnits = 10000;

struct SvgImportOptions {
  int cap = 21;               // grid units the font's cap-height becomes
  int first = 0, last = 255;  // the codes to import
  std::string source_name;    // the file's name, for the prefix text
};

// A font from an SVG font's text. Glyphs that cannot be imported but do not stop the import
// are named in `warnings`, in the order met.
Result<fontfile::FontDef> import_svg_font(std::string_view text, const SvgImportOptions& options,
                                          std::vector<std::string>& warnings);

struct SvgExport {
  std::string svg;
  std::vector<int> left_out;  // codes without a character: in Latin-1, below 0x20 and 0x7f
};

// The font as an SVG font, `units` font units a grid unit (0: 1000 over the distance from the
// descender line to the cap line), each glyph's character its code's in the encoding.
SvgExport export_svg_font(const fontfile::LoadedFont& font, int units,
                          Encoding encoding = Encoding::Latin1);
// What to say of the codes an export left out ("codes below 0x20 and 0x7f have no character in
// an SVG font; left out: 0x01, 0x7f"), or empty when it left out none.
std::string left_out_warning(const SvgExport& e, Encoding encoding);

}  // namespace formats
