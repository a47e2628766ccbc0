/*
 * Converts codes, bytes and numbers to and from message text, and starts font definitions from
 * glyphs. UTF-8 checks all rest on fontfile::decode_utf8, whose empty result marks a malformed
 * start; callers then advance by the decoded length. The functions share no state.
 */
#include "formats/text.h"
#include "fontfile/utf8.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace formats {

std::string code_name(int code) {
  if (code >= 0x21 && code <= 0x7e) return std::string(1, static_cast<char>(code));
  char buf[8];
  // The mask keeps the result at four characters, within the buffer: -1 gives "0xff", a space
  // "0x20".
  std::snprintf(buf, sizeof buf, "0x%02x", code & 0xff);
  return buf;
}

std::string bytes_to_utf8(std::string_view bytes) {
  std::string out;
  // The cast comes first because char may be signed: byte 0xe9 must become code point 0xe9, not a
  // negative number.
  for (const char c : bytes) fontfile::append_utf8(out, static_cast<uint8_t>(c));
  return out;
}

std::optional<std::string> utf8_to_bytes(std::string_view text) {
  std::string out;
  while (!text.empty()) {
    const auto c = fontfile::decode_utf8(text);
    if (!c || c->cp > 0xff) return std::nullopt;
    out += static_cast<char>(c->cp);
    text.remove_prefix(c->length);
  }
  return out;
}

std::string line_and_column(std::string_view text, size_t byte) {
  size_t line = 1, column = 1;
  // Counts only the bytes before `byte`, so a newline belongs to the line it ends; an offset past
  // the end gives the end's position.
  for (size_t k = 0; k < byte && k < text.size(); ++k) {
    if (text[k] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

std::optional<Error> text_problem(std::string_view bytes) {
  for (size_t at = 0; at < bytes.size();) {
    const auto c = fontfile::decode_utf8(bytes.substr(at));
    // NUL decodes as a valid character, so it is stopped here by value; below, whether `c` is set
    // tells the two problems apart.
    if (c && c->cp != 0) {
      at += c->length;
      continue;
    }
    const std::string where = line_and_column(bytes, at) + " (byte " + std::to_string(at) + ")";
    if (c) return Error{where, "a NUL byte: this is no text (a binary file?)"};
    char hex[8];
    std::snprintf(hex, sizeof hex, "0x%02x", static_cast<unsigned char>(bytes[at]));
    return Error{where, std::string("byte ") + hex + " is not UTF-8, which a text is read as"};
  }
  return std::nullopt;
}

std::string number_text(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.10g", v);
  return buf;
}

size_t edit_distance(std::string_view a, std::string_view b) {
  // d[i][j] is the cost of turning the first i bytes of a into the first j of b.
  std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
  for (size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (size_t i = 1; i <= a.size(); ++i)
    for (size_t j = 1; j <= b.size(); ++j) {
      d[i][j] = std::min(
          {d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
      // A swap of neighbours costs one edit: "ab" to "ba" takes d[0][0] + 1 = 1, where
      // substitutions alone give 2.
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
    }
  return d[a.size()][b.size()];
}

size_t utf8_char_length(std::string_view text) {
  const auto c = fontfile::decode_utf8(text);
  return c ? c->length : 0;
}

std::string valid_utf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    const size_t n = utf8_char_length(text);
    if (n == 0) {
      out += "\xef\xbf\xbd";
      // Dropping a single byte lets decoding resume at the next one, so a good character after a
      // bad byte survives.
      text.remove_prefix(1);
    } else {
      out += text.substr(0, n);
      text.remove_prefix(n);
    }
  }
  return out;
}

fontfile::FontDef font_of_glyphs(std::vector<fontfile::GlyphDef> glyphs) {
  fontfile::FontDef def;
  def.fields.header_size = static_cast<uint16_t>(fontfile::kPrefixSize);
  if (!glyphs.empty()) {
    def.header.first = static_cast<int8_t>(glyphs.front().code);
    // The span includes gaps: codes 65 and 90 alone give 26. Both ends are read before the glyphs
    // are moved away.
    def.header.nchrs = static_cast<int16_t>(glyphs.back().code - glyphs.front().code + 1);
  }
  def.glyphs = std::move(glyphs);
  return def;
}

void set_font_names(fontfile::FontDef& def, std::string_view name) {
  // A shorter name leaves the remaining bytes of both fields as they were.
  for (size_t k = 0; k < name.size() && k < def.fields.font_name.size(); ++k) {
    def.fields.font_name[k] = static_cast<uint8_t>(name[k]);
    def.header.fntname[k] = static_cast<int8_t>(name[k]);
  }
}

}  // namespace formats
