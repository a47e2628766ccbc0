// A whole font read into memory at once, for the tools that work on a font rather than report it
// as it is read. It is read by the same steps, in the same order, as the dump reads it, and
// collects the same limit breaks.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fontfile/files.h"  // read_file, for the font files loaded whole
#include "fontfile/font.h"
#include "fontfile/limits.h"
#include "fontfile/records.h"
#include "fontfile/strokes.h"

namespace fontfile {

// One listed code and its decoded definition.
struct Glyph {
  int code = 0;
  int8_t width = 0;
  uint16_t offset = 0;          // from the start of the stroke area
  std::vector<STROKE> strokes;  // the definition, its end stroke last when it has one
  size_t words = 0;             // the definition's words, also those past kMaxKeptStrokes
  DefinitionEnd end = DefinitionEnd::EndWord;
};

struct LoadedFont {
  std::vector<uint8_t> file;                  // every byte of the file
  std::array<uint8_t, kPrefixSize> prefix{};  // the prefix record as the file has it
  std::optional<size_t> text_end;             // index of the first 0x1a byte of the prefix record
  FHEADER fields{};
  HEADER header{};
  CodeRange range;
  std::array<int16_t, kCodes> offsets{};
  std::array<int8_t, kCodes> widths{};
  int64_t area_pos = 0;            // file position of the stroke area
  std::vector<uint8_t> area;       // the stroke area, as far as the file holds it
  std::vector<Glyph> glyphs;       // the listed codes, ascending
  std::vector<LimitBreak> breaks;  // every way the file lies outside the limits, in file order

  bool within_limits() const { return breaks.empty(); }
  // The prefix text: the bytes before the first 0x1a byte (or all 128 when there is none).
  std::string text_bytes() const;
  const Glyph* glyph(int code) const;
};

LoadedFont load_font(ByteView file);

// A stretch of the stroke area, from its start.
struct AreaRun {
  size_t at = 0;
  size_t length = 0;
  friend bool operator==(const AreaRun&, const AreaRun&) = default;
};
// The stretches of the stroke area that no listed definition reaches, ascending.
std::vector<AreaRun> unreached_runs(const LoadedFont& font);

}  // namespace fontfile
