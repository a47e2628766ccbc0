// The one mapping between a font's codes (0 to 255) and characters: wherever text becomes codes
// or codes become characters, it goes through here. A code page is any single-byte character
// set the system's iconv converts; each is read from iconv once, on first use, and kept.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fontfile/utf8.h"
#include "formats/result.h"

namespace formats {

// A code page: which character each of the 256 codes stands for. Cheap to copy; two compare
// equal when they map every code alike, whatever name each was found by.
class Encoding {
 public:
  static const Encoding Latin1;  // code N is U+00NN
  static const Encoding
      Cp1252;                   // Latin-1 with quotes, dashes, the euro sign and more at 0x80..0x9f
  static const Encoding Cp437;  // the PC code page: accented letters, box drawing and symbols,
                                // also below 0x20

  constexpr Encoding() = default;  // Latin-1
  friend bool operator==(Encoding, Encoding) = default;
  uint16_t id() const { return id_; }
  static Encoding from_id(uint16_t id) { return Encoding(id); }

 private:
  constexpr explicit Encoding(uint16_t id) : id_(id) {}
  uint16_t id_ = 0;
};
inline constexpr Encoding Encoding::Latin1{0};
inline constexpr Encoding Encoding::Cp1252{1};
inline constexpr Encoding Encoding::Cp437{2};

// The code page a name stands for, the name matched as iconv matches it (in any case; "latin1",
// "ISO-8859-2", "cp1251", "koi8-r") or as users write it ("iso8859_2", "mac-roman"). Refused
// with the closest usable names when it is no single-byte set (UTF-8, UTF-16, a typo).
Result<Encoding> find_encoding(std::string_view name);
std::optional<Encoding> encoding_named(std::string_view name);
// The name the code page was first found by, lower case ("latin1", "koi8-r").
const char* encoding_name(Encoding e);

// A usable code page and the other names iconv knows it by.
struct CodePageNames {
  std::string name;
  std::vector<std::string> aliases;
};
// Every single-byte set the system's iconv converts whose letters, digits and space stand at
// their ASCII codes, by name.
std::vector<CodePageNames> code_pages();

// ---- the encoding a font names ------------------------------------------------------------
// A font says which code page its codes follow in its prefix text (its free description), in a
// line "Encoding: NAME"; a text without one is Latin-1, as every font made before was.

// Where the line lies in the text (its start, and its end past the line end), and the name.
struct EncodingLine {
  size_t begin = 0, end = 0;
  std::string name;
};
std::optional<EncodingLine> encoding_line(std::string_view text);
// The text with the line for `e` (a line there taken out; none added for Latin-1), the rest cut
// so that the whole holds at most `limit` bytes.
std::string with_encoding_line(std::string_view text, Encoding e, size_t limit);
// The code page to read a font's codes by, from its prefix text: `given` when the caller names
// one, else the one the text's line names, else Latin-1. What a front end says of the choice goes
// to `notes`: a code page given that differs from the font's own, a line that names none.
Encoding font_encoding(std::string_view text, std::optional<Encoding> given,
                       std::vector<Says>& notes);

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
// How a message names a code of a font whose codes follow `e`: its character and the code,
// "'é' (0xe9)" in Latin-1, "'й' (0xe9)" in cp1251; the code alone ("0x0a") where it stands for
// no character that shows.
std::string code_character_name(int code, Encoding e);
// Codes as a message lists them: the first `most` named as above, then how many more there are,
// "'!' (0x21), '\"' (0x22), '#' (0x23) and 88 more".
std::string codes_text(const std::vector<int>& codes, Encoding e, size_t most = 6);
// What an export says of the codes it leaves out for having no character (has_character):
// "codes below 0x20 and 0x7f have no character in an SVG font; left out: 0x01, 0x7f", the font
// named as `form` gives it ("an SVG font"). Empty when no code is left out.
std::string left_out_warning(const std::vector<int>& codes, Encoding e, std::string_view form);
// Whether the character is one a label can show: not a space nor a control character.
bool is_printable(char32_t cp);

// The character `text` holds when it is exactly one UTF-8 character.
std::optional<char32_t> single_char(std::string_view text);
// One character as UTF-8: the one encoder, fontfile's.
using fontfile::utf8_of;

}  // namespace formats
