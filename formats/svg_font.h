// SVG fonts, the form plotter and engraver tools trade single-line fonts in: one <font> with a
// <font-face> and a <glyph unicode=".." d="M .. L .."> a character, open polylines in font
// units with Y upward.
#pragma once

#include <bitset>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fontfile/load.h"
#include "fontfile/writer.h"
#include "formats/encoding.h"
#include "formats/glyph_import.h"
#include "formats/result.h"

namespace formats {

// The cap-heights an import scales to, in grid units, and the font units an export gives a grid
// unit.
inline constexpr int kMinSvgCap = kMinImportCap;
inline constexpr int kMaxSvgCap = kMaxImportCap;
inline constexpr int kMinSvgUnits = 1;
inline constexpr int kMaxSvgUnits = 10000;

// Where an SVG import's guide lines come from. Measured: the cap line from the capitals (their
// median top), the base line where the file's y = 0 is (or its font-face's alphabetic says),
// the descender line from the small letters' lowest point. Declared: as the font-face gives
// them (cap-height, alphabetic, descent). Auto: declared when the file says strokefont wrote
// it, measured otherwise.
enum class SvgHeights { Auto, Declared, Measured };

// The code page an SVG font's glyphs become codes by: `given` when the caller names one, else the
// one the file records (a file strokefont wrote keeps the font's text, and so its Encoding line,
// in its metadata), else Latin-1; so that a font exported in its code page comes back in it.
// What to say of the choice goes to `notes`: the recorded code page taken, a given one that
// differs from it, a recorded line that names none.
Encoding svg_font_encoding(std::string_view svg, std::optional<Encoding> given,
                           std::vector<Says>& notes);

struct SvgImportOptions {
  // Grid units the capitals' measured height becomes; 0 picks the largest (up to 63) at which
  // every glyph imported fits the grid.
  int cap = 21;
  std::bitset<256> codes = std::bitset<256>().set();  // the codes to import
  bool skip_unfit = false;               // leave out a glyph that does not fit rather than fail
  Encoding encoding = Encoding::Latin1;  // how a glyph's unicode becomes a code (see above)
  std::string source_name;               // the file's name, for the prefix text
  SvgHeights heights = SvgHeights::Auto;
  // With declared heights from a file that names the grid unit it was drawn at, that grid
  // rather than `cap`: a font exported and imported again comes back glyph for glyph.
  bool own_grid = false;
};

// "declared", "measured" or "auto" as the option is written; std::nullopt for another word.
std::optional<SvgHeights> svg_heights_named(std::string_view text);

struct SvgImport {
  fontfile::FontDef font;
  int cap = 0;                        // the cap height used, in grid units
  std::vector<SkippedGlyph> skipped;  // in the order met
  std::vector<std::string> notes;     // said once: what was measured against what was declared
};

// A font from an SVG font's text. The cap, base and descender lines are measured from the
// glyphs (the median top and bottom of A-Z, the lowest point of a-z); the declared cap-height
// is used only when there are no capitals.
Result<SvgImport> import_svg(std::string_view text, const SvgImportOptions& options);

// The same, with the skipped glyphs and the notes as lines of text in `warnings`.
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
