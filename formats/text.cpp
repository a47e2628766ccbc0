#include "formats/text.h"

#include <cstdint>
#include <cstdio>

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
