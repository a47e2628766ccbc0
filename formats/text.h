// Codes, bytes and characters as the forms and the messages write them.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fontfile/writer.h"
#include "formats/result.h"

namespace formats {

// The name a JSON form and the messages give a code: the character for 0x21..0x7e, else
// "0xNN".
std::string code_name(int code);

// Bytes as the code points of the same numbers, in UTF-8, and back; back fails (std::nullopt)
// on a code point above 0xff or on text that is not UTF-8.
std::string bytes_to_utf8(std::string_view bytes);
std::optional<std::string> utf8_to_bytes(std::string_view text);
// The text as valid UTF-8: each byte that does not belong to a well-formed character becomes
// U+FFFD. For file names and quoted input in messages and JSON.
std::string valid_utf8(std::string_view text);
// The length in bytes of the well-formed UTF-8 character at the start of `text`, or 0 when none
// starts there.
size_t utf8_char_length(std::string_view text);

// Where a byte of a text lies, as messages give it: "line 3, column 7", both from 1, a column
// a byte.
std::string line_and_column(std::string_view text, size_t byte);
// Why bytes given as a text are none: the first NUL byte or byte that starts no UTF-8 character,
// placed by line, column and byte ("line 2, column 5 (byte 14)"); nothing for a text.
std::optional<Error> text_problem(std::string_view bytes);

// A number as messages write it: up to ten significant digits.
std::string number_text(double v);

// Edits (insertions, deletions, substitutions, swaps of neighbours) that turn a into b: how
// near a mistyped name lies to the names it may have meant.
size_t edit_distance(std::string_view a, std::string_view b);

// A font of these glyphs, laid out as compile lays out hand-written JSON: first and nchrs from
// the codes, the prefix size 128; the writer derives cdefs and font_size. The codes must be
// ascending.
fontfile::FontDef font_of_glyphs(std::vector<fontfile::GlyphDef> glyphs);
// The prefix record's and the header's font name, both the first 4 bytes of `name`.
void set_font_names(fontfile::FontDef& def, std::string_view name);

}  // namespace formats
