// UTF-8, the one decoder and encoder of every layer, and the one way a message names a code or a
// character.
//
// A well-formed character is its shortest form: an overlong form ("\xC1\x81" for 'A'), a
// surrogate (U+D800..U+DFFF), a code point past U+10FFFF, a continuation byte where a character
// should start and a character cut short are not characters, wherever text is read.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace fontfile {

struct Utf8Char {
  char32_t cp = 0;
  size_t length = 0;  // its bytes, 1 to 4
};

// The well-formed character at the start of TEXT, or std::nullopt when none starts there.
std::optional<Utf8Char> decode_utf8(std::string_view text);
// Whether the whole of TEXT is well-formed UTF-8.
bool is_utf8(std::string_view text);
// A code point (up to U+10FFFF, no surrogate) as UTF-8, appended.
void append_utf8(std::string& out, char32_t cp);
std::string utf8_of(char32_t cp);

// How every message names a character or a code (a code as the Latin-1 character of its
// number): "'A' (0x41)", "'Ü' (0xdc)", "'€' (U+20AC)"; a character that does not show (a space,
// a control character) by its number alone, "0x0a", "U+2028".
std::string character_name(long cp);
// The same for a font's code that stands for `cp` in the font's code page: the character with the
// code's own number, "'й' (0xe9)" for code 0xe9 of cp1251; the number alone ("0x0a") where the
// character does not show. For a Latin-1 code it is character_name(code).
std::string character_name(char32_t cp, int code);

}  // namespace fontfile
