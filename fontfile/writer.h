// Laying out a font file from its parts: the inverse of reading one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fontfile/records.h"

namespace fontfile {

struct GlyphDef {
  int code = 0;  // 0 to 255
  int8_t width = 0;
  std::vector<STROKE> strokes;  // the definition, its end stroke last
};

struct FontDef {
  std::string text;              // the prefix text; must not hold a 0x1a byte
  FHEADER fields{};              // header_size and font_size are filled in by write_font
  HEADER header{};               // nchrs, first and cdefs are filled in by write_font
  std::vector<GlyphDef> glyphs;  // ascending codes; the first is the font's first code
};

// The bytes of the font file. Codes between the glyphs get offset 0 and width 0. Definitions are
// laid out in code order, the first glyph's at offset 0. Returns an empty vector when the font
// does not fit the format: no glyph, codes not ascending, a definition that is not ended by
// its only end stroke, a prefix text too long or holding a
// 0x1a byte, or more than 65535 bytes in all.
std::vector<uint8_t> write_font(const FontDef& def);

}  // namespace fontfile
