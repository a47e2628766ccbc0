// Laying out a font file from its parts: the one writer of the format.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "fontfile/records.h"
#include "fontfile/result.h"

namespace fontfile {

struct GlyphDef {
  int code = 0;  // 0 to 255
  int8_t width = 0;
  std::vector<STROKE> strokes;     // the definition, its one end stroke last
  std::optional<uint16_t> offset;  // where a layout puts it; the writer places it otherwise
  bool unchanged = false;          // as the layout found it: placed before the edited ones
};

// Bytes of the stroke area that no definition reaches.
struct LooseBytes {
  size_t at = 0;  // from the start of the stroke area
  std::vector<uint8_t> bytes;
};

struct FontDef {
  std::string text;                  // the prefix text; no 0x1a byte
  FHEADER fields{};                  // font_size is set by write_font unless keep_font_size
  std::vector<uint8_t> prefix_tail;  // bytes behind the FHEADER fields, up to index 127
  HEADER header{};                   // first and nchrs give the code range, cdefs as below
  std::vector<GlyphDef> glyphs;      // ascending codes inside the range, the first code's first
  std::array<int8_t, 256> blank_widths{};  // width bytes of codes in the range without a glyph
  size_t area_length = 0;                  // the stroke area is at least this long
  std::vector<LooseBytes> loose;
  // A file that ends before its header record is complete (possible with no characters): it is
  // cut to this length when every byte cut away is 0. Its font_size is written as given.
  std::optional<size_t> file_length;
  bool keep_font_size = false;  // otherwise font_size is the file's length
  bool keep_cdefs = false;      // otherwise cdefs is the stroke area's file position
};

struct WrittenFont {
  std::vector<uint8_t> bytes;  // the file
  std::vector<int> moved;      // codes whose given offset could not be kept
};

// Writes the prefix, header, offset and width tables and the stroke area. Unchanged glyphs are
// placed first, at their offsets, so that an edited glyph is the one that moves. A glyph without an
// offset, or whose offset would clash with a definition or loose bytes already placed (or is 0
// for a code other than the first), shares the place of an identical definition if one is
// placed, else goes to the end of the area. No glyph but the first code's is placed at offset 0:
// an offset of 0 means "undefined" for every other code. Fails, naming the code where a glyph is
// at fault, when the definition breaks the format's limits.
Result<WrittenFont> write_font(const FontDef& def);

}  // namespace fontfile
