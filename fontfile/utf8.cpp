/*
 * Reads and writes UTF-8 one character at a time and builds the names that messages use for
 * characters. decode_utf8 does the strict checking, and is_utf8 steps through a text by the
 * lengths it returns, stopping at the first fault. Both forms of character_name end in named,
 * which puts the character before its number only if it shows.
 */
#include "fontfile/utf8.h"

#include <cstdint>
#include <cstdio>

namespace fontfile {

std::optional<Utf8Char> decode_utf8(std::string_view text) {
  if (text.empty()) return std::nullopt;
  const auto b0 = static_cast<uint8_t>(text[0]);
  if (b0 < 0x80) return Utf8Char{b0, 1};
  size_t n = 0;
  // lowest is the smallest code point that needs n bytes. It catches overlong forms once the bytes
  // are joined: C1 81 gives 1 << 6 | 1 = 0x41, below 0x80, and is refused.
  char32_t cp = 0, lowest = 0;
  if ((b0 & 0xe0) == 0xc0) {
    n = 2, cp = b0 & 0x1fu, lowest = 0x80;
  } else if ((b0 & 0xf0) == 0xe0) {
    n = 3, cp = b0 & 0x0fu, lowest = 0x800;
  } else if ((b0 & 0xf8) == 0xf0) {
    n = 4, cp = b0 & 0x07u, lowest = 0x10000;
  } else {
    return std::nullopt;  // a continuation byte, or a byte no character starts with
  }
  if (n > text.size()) return std::nullopt;
  for (size_t k = 1; k < n; ++k) {
    const auto b = static_cast<uint8_t>(text[k]);
    if ((b & 0xc0) != 0x80) return std::nullopt;
    // Each continuation byte adds 6 bits below those gathered so far: E2 82 AC goes through 0x2
    // and 0x82 to 0x20ac.
    cp = cp << 6 | (b & 0x3fu);
  }
  if (cp < lowest || (cp >= 0xd800 && cp <= 0xdfff) || cp > 0x10ffff) return std::nullopt;
  return Utf8Char{cp, n};
}

bool is_utf8(std::string_view text) {
  while (!text.empty()) {
    const auto c = decode_utf8(text);
    if (!c) return false;
    text.remove_prefix(c->length);
  }
  return true;
}

// A surrogate is encoded like any other number, into bytes that decode_utf8 refuses; named keeps
// such values out by asking shows first.
void append_utf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xc0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3f));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xe0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3f));
    out += static_cast<char>(0x80 | (cp & 0x3f));
  } else {
    out += static_cast<char>(0xf0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3f));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3f));
    out += static_cast<char>(0x80 | (cp & 0x3f));
  }
}

std::string utf8_of(char32_t cp) {
  std::string out;
  append_utf8(out, cp);
  return out;
}

namespace {

// "0xNN" for a number up to 0xff, else "U+NNNN".
std::string number_name(long n) {
  char number[16];
  if (n <= 0xff)
    std::snprintf(number, sizeof number, "0x%02x", static_cast<unsigned>(n));
  else
    std::snprintf(number, sizeof number, "U+%04X", static_cast<unsigned>(n));
  return number;
}

// A space, a control character, a no-break space or a soft hyphen shows nothing of its own.
bool shows(char32_t cp) {
  return cp > 0x20 && !(cp >= 0x7f && cp <= 0xa0) && cp != 0xad &&
         !(cp >= 0x2000 && cp <= 0x200f) && !(cp >= 0x2028 && cp <= 0x202f) && cp != 0xfeff &&
         cp <= 0x10ffff && !(cp >= 0xd800 && cp <= 0xdfff);
}

std::string named(char32_t cp, const std::string& number) {
  if (!shows(cp)) return number;
  std::string name = "'";
  append_utf8(name, cp);
  name += "' (";
  name += number;
  name += ')';
  return name;
}

}  // namespace

std::string character_name(long code) {
  // Tested before the cast to char32_t, which would turn -1 into a huge code point; a number
  // outside the range is named in decimal.
  if (code < 0 || code > 0x10ffff) return std::to_string(code);
  return named(static_cast<char32_t>(code), number_name(code));
}

std::string character_name(char32_t cp, int code) {
  return named(cp, number_name(code));
}

}  // namespace fontfile
