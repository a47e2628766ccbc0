// The stroke fonts of CAD programs: LibreCAD's LFF and QCAD's CXF. Both are text: a header of
// "# Key: value" comment lines (Name, Author, LetterSpacing, WordSpacing, Encoding, ...), then a
// glyph a block of lines ended by a blank line, in units where the capitals stand about 9
// tall, Y upward, the base line at 0. A glyph's advance is its rightmost ink plus
// LetterSpacing; the space's is WordSpacing.
//
// LFF: "[XXXX] c" (the code point in hex), then one polyline a line, "x,y;x,y,A<bulge>;..."
// (a bulge bends the segment that ends at its vertex), or "CXXXX": glyph XXXX's lines too.
// CXF: "[c] N" (the character in the file's encoding, N the count of entities) or "[XXXX] c",
// then entities: "L x1,y1,x2,y2", "A cx,cy,r,a1,a2" (degrees, counter-clockwise), "AR ..."
// (clockwise), "PL x,y,b;..." and "PLC ..." (polylines, open and closed, a bulge bending the
// segment from its vertex to the next).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <bitset>
#include "fontfile/load.h"
#include "formats/encoding.h"

#include "formats/glyph_import.h"
#include "formats/result.h"

namespace formats {

enum class CadFormat { Lff, Cxf };

// "LFF", "CXF".
const char* cad_format_name(CadFormat format);

// A font of the chosen codes of the encoding, each drawn by the file's glyph of its character.
// Warnings for what an untidy file holds and is read past (a glyph defined twice, a stray line,
// a vertex of one number, a glyph's line that cannot be read, which its glyph is kept without, a
// composite of a glyph the file lacks, a count that does not match, bytes that do not follow the
// declared encoding) go to notes, each naming its line and giving its text; `lacking` counts the
// code page's characters the font has no glyph for.
struct CadImportOptions {
  // Grid units the capitals' measured height becomes; 0 picks the largest (up to 63) at which
  // every glyph imported fits the grid.
  int cap = 21;
  std::bitset<256> codes = std::bitset<256>().set();  // the codes to import
  bool skip_unfit = false;               // leave out a glyph that does not fit rather than fail
  Encoding encoding = Encoding::Latin1;  // which character each code takes from the file
  std::string source_name;               // the file's name, for the prefix text
};

struct CadImport {
  fontfile::FontDef font;
  int cap = 0;                        // the cap height used, in grid units
  std::vector<SkippedGlyph> skipped;  // the glyphs left out as not fitting
  std::vector<std::string> notes;     // what was read past, each naming its line
  std::vector<int> lacking;  // codes of the chosen code page whose characters the file lacks
};
Result<CadImport> import_cad(std::string_view text, CadFormat format,
                             const CadImportOptions& options);

// The glyphs import_cad fits to the grid, as the file draws them (composites resolved, in its
// units), and the height it scales to the cap height: what an import is measured against.
struct CadSource {
  std::vector<SourceGlyph> glyphs;
  double cap_height = 0;
};
Result<CadSource> cad_source(std::string_view text, CadFormat format,
                             const CadImportOptions& options);

struct CadExport {
  std::string text;
  std::vector<int> left_out;     // codes without a character of their own in the encoding
  std::vector<int> widths_lost;  // codes whose advance is not their rightmost ink (see above)
};

// The font as an LFF or CXF file in grid units, LetterSpacing 0 and WordSpacing the space's
// advance, each glyph's character its code's in the encoding (written as UTF-8). Importing it
// again at --cap of the font's capitals' height gives every glyph back, and every advance that
// is its glyph's rightmost ink.
CadExport export_cad(const fontfile::LoadedFont& font, CadFormat format, Encoding encoding);
// What to say of the codes an export left out ("... have none in a CXF font; left out: 0x7f"),
// and of the advances it could not keep (how many, the first few named by their characters in
// the encoding); each empty when there are none.
std::string left_out_warning(const CadExport& e, CadFormat format, Encoding encoding);
std::string widths_lost_warning(const CadExport& e, Encoding encoding);

}  // namespace formats
