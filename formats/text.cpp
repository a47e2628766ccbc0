#include "formats/text.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace formats {

std::string code_name(int code) {
  if (code >= 0x21 && code <= 0x7e) return std::string(1, static_cast<char>(code));
  char buf[8];
  std::snprintf(buf, sizeof buf, "0x%02x", code & 0xff);
  return buf;
}

std::string bytes_to_utf8(std::string_view bytes) {
  std::string out;
  for (const char c : bytes) {
    const auto b = static_cast<uint8_t>(c);
    if (b < 0x80) {
      out += c;
    } else {
      out += static_cast<char>(0xc0 | (b >> 6));
      out += static_cast<char>(0x80 | (b & 0x3f));
    }
  }
  return out;
}

std::optional<std::string> utf8_to_bytes(std::string_view text) {
  std::string out;
  for (size_t k = 0; k < text.size(); ++k) {
    const auto b = static_cast<uint8_t>(text[k]);
    if (b < 0x80) {
      out += static_cast<char>(b);
    } else if ((b == 0xc2 || b == 0xc3) && k + 1 < text.size() &&
               (static_cast<uint8_t>(text[k + 1]) & 0xc0) == 0x80) {
      out += static_cast<char>(((b & 0x03) << 6) | (static_cast<uint8_t>(text[k + 1]) & 0x3f));
      ++k;
    } else {
      return std::nullopt;
    }
  }
  return out;
}

std::string number_text(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.10g", v);
  return buf;
}

size_t edit_distance(std::string_view a, std::string_view b) {
  std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
  for (size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (size_t i = 1; i <= a.size(); ++i)
    for (size_t j = 1; j <= b.size(); ++j) {
      d[i][j] = std::min(
          {d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
    }
  return d[a.size()][b.size()];
}

size_t utf8_char_length(std::string_view text) {
  if (text.empty()) return 0;
  const auto b0 = static_cast<uint8_t>(text[0]);
  if (b0 < 0x80) return 1;
  size_t n = 0;
  uint32_t cp = 0, lowest = 0;
  if ((b0 & 0xe0) == 0xc0) {
    n = 2, cp = b0 & 0x1fu, lowest = 0x80;
  } else if ((b0 & 0xf0) == 0xe0) {
    n = 3, cp = b0 & 0x0fu, lowest = 0x800;
  } else if ((b0 & 0xf8) == 0xf0) {
    n = 4, cp = b0 & 0x07u, lowest = 0x10000;
  } else {
    return 0;
  }
  if (text.size() < n) return 0;
  for (size_t k = 1; k < n; ++k) {
    const auto b = static_cast<uint8_t>(text[k]);
    if ((b & 0xc0) != 0x80) return 0;
    cp = cp << 6 | (b & 0x3fu);
  }
  // Overlong forms, surrogates and code points past U+10FFFF are not characters.
  if (cp < lowest || (cp >= 0xd800 && cp <= 0xdfff) || cp > 0x10ffff) return 0;
  return n;
}

std::string valid_utf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    const size_t n = utf8_char_length(text);
    if (n == 0) {
      out += "\xef\xbf\xbd";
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
    def.header.nchrs = static_cast<int16_t>(glyphs.back().code - glyphs.front().code + 1);
  }
  def.glyphs = std::move(glyphs);
  return def;
}

void set_font_names(fontfile::FontDef& def, std::string_view name) {
  for (size_t k = 0; k < name.size() && k < def.fields.font_name.size(); ++k) {
    def.fields.font_name[k] = static_cast<uint8_t>(name[k]);
    def.header.fntname[k] = static_cast<int8_t>(name[k]);
  }
}

}  // namespace formats
