// The character tables and buffers that hold one font, and the steps that read it.
//
// The file is read strictly forward, one area after the other, so that a report can be written
// between the steps: prefix record, header record, offset table, width table, stroke area.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "fontfile/bytes.h"
#include "fontfile/input.h"
#include "fontfile/records.h"

namespace fontfile {

// Offsets are 16 bits wide, so only this much of a longer stroke area can be addressed.
inline constexpr int64_t kMaxFileLength = 0xffff;

// The stroke definition area as loaded. The block is as long as the whole file; only its first
// `loaded` bytes come from the file, and nothing reads the rest.
struct StrokeBuffer {
  ByteBlock bytes;
  size_t loaded = 0;
  ByteView view() const { return ByteView(bytes.get(), loaded); }
};

struct FontTables {
  std::array<uint8_t, kPrefixSize> Prefix{};
  HEADER Header{};
  std::array<int16_t, kCodes> Offset{};
  std::array<int8_t, kCodes> Char_Width{};
  StrokeBuffer Font;
  std::array<StrokeArray, kCodes> Strokes;
  std::array<size_t, kCodes> Stroke_Count{};
};

// The prefix record after its text has been cut off at the first 0x1a byte.
struct PrefixParts {
  std::optional<size_t> text_end;  // index of the first 0x1a byte, if the record has one
  std::string_view text;           // the bytes up to the first 0 byte, inside the record
  FHEADER fields;
  bool fields_inside() const { return text_end && *text_end <= kLastTextEnd; }
};

// The character codes that the header describes, kept inside the 256-entry tables.
struct CodeRange {
  int first = 0;                // first code, 0 to 255
  int last_chr = 0;             // one past the last code that the tables hold, at most 256
  int in_file = 0;              // entries that the offset and width tables hold in the file
  bool first_above_7f = false;  // `first` was a byte of 0x80 or more
  bool nchrs_negative = false;  // a negative `nchrs` counts as no entries
  int past_last_code() const { return first + in_file - last_chr; }  // entries past code 0xff
};

struct AreaLoad {
  int64_t current = 0;  // file position of the stroke area
  int64_t length = 0;   // length of the whole file
  bool allocated = false;
};

void read_prefix(InputStream& in, FontTables& t);
// Replaces the first 0x1a byte of Prefix with 0 and finds the text and FHEADER behind it.
PrefixParts split_prefix(FontTables& t);
void read_header(InputStream& in, FontTables& t);
CodeRange code_range(const HEADER& h);
// Both tables are read whole from the file, so that the stroke area is found right behind them;
// entries for codes past 0xff are passed over.
void read_offsets(InputStream& in, FontTables& t, const CodeRange& r);
void read_widths(InputStream& in, FontTables& t, const CodeRange& r);
// Loads everything from the current position to the end of the file into Font with one
// allocation of the file's length and one read.
AreaLoad load_stroke_area(InputStream& in, FontTables& t);

}  // namespace fontfile
