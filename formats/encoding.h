// The one mapping between a font's codes (0 to 255) and characters: wherever text becomes codes
// or codes become characters, it goes through here.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace formats {

enum class Encoding {
  Latin1,  // code N is U+00NN
  Cp1252,  // Latin-1 with quotes, dashes, the euro sign and more at 0x80..0x9f
  Cp437,   // the PC code page: accented letters, box drawing and symbols, also below 0x20
};

// "latin1", "cp1252" or "cp437".
std::optional<Encoding> encoding_named(std::string_view name);
const char* encoding_name(Encoding e);

// The character a code stands for (a Unicode code point), or std::nullopt where the encoding
// has none (the holes of cp1252, code 0 of cp437).
std::optional<char32_t> code_to_char(int code, Encoding e);
// The code of a character, or std::nullopt when the encoding has none. The control characters
// U+0000..U+001F are the codes of the same number in every encoding.
std::optional<int> char_to_code(char32_t cp, Encoding e);
// Whether a code stands for a character of its own that an outline or SVG font can map: codes
// below 0x20 and 0x7f do not in Latin-1 and cp1252; in cp437 they are the symbols the code
// page draws there.
bool has_character(int code, Encoding e);
// Whether the character is one a label can show: not a space nor a control character.
bool is_printable(char32_t cp);

// The character `text` holds when it is exactly one UTF-8 character.
std::optional<char32_t> single_char(std::string_view text);
// One character as UTF-8.
std::string utf8_of(char32_t cp);

}  // namespace formats
