#include "fontfile/writer.h"

#include <algorithm>

#include "fontfile/font.h"
#include "fontfile/strokes.h"

namespace fontfile {

namespace {

void put_u16le(std::vector<uint8_t>& out, size_t at, uint16_t v) {
  out[at] = static_cast<uint8_t>(v & 0xff);
  out[at + 1] = static_cast<uint8_t>(v >> 8);
}

// Each definition ends at its only end stroke, so that it decodes back to the same strokes.
bool well_formed(const GlyphDef& g) {
  if (g.code < 0 || g.code >= static_cast<int>(kCodes) || g.strokes.empty()) return false;
  for (size_t k = 0; k < g.strokes.size(); ++k)
    if ((g.strokes[k].opcode == 0) != (k + 1 == g.strokes.size())) return false;
  return true;
}

bool glyphs_well_formed(const std::vector<GlyphDef>& glyphs) {
  for (size_t k = 0; k < glyphs.size(); ++k) {
    if (!well_formed(glyphs[k])) return false;
    if (k > 0 && glyphs[k].code <= glyphs[k - 1].code) return false;
  }
  return true;
}

void write_prefix(std::vector<uint8_t>& out, const FontDef& def) {
  std::copy(def.text.begin(), def.text.end(), out.begin());
  size_t at = def.text.size();
  out[at++] = kTextEnd;
  const FHEADER& f = def.fields;
  put_u16le(out, at, f.header_size);
  std::copy(f.font_name.begin(), f.font_name.end(), out.begin() + static_cast<long>(at) + 2);
  put_u16le(out, at + 6, f.font_size);
  out[at + 8] = f.font_major;
  out[at + 9] = f.font_minor;
  out[at + 10] = f.min_major;
  out[at + 11] = f.min_minor;
}

void write_header(std::vector<uint8_t>& out, const HEADER& h) {
  const size_t at = kPrefixSize;
  out[at + 0x00] = static_cast<uint8_t>(h.sig);
  put_u16le(out, at + 0x01, static_cast<uint16_t>(h.nchrs));
  out[at + 0x03] = static_cast<uint8_t>(h.mystery);
  out[at + 0x04] = static_cast<uint8_t>(h.first);
  put_u16le(out, at + 0x05, static_cast<uint16_t>(h.cdefs));
  out[at + 0x07] = static_cast<uint8_t>(h.scan_flag);
  out[at + 0x08] = static_cast<uint8_t>(h.org_to_cap);
  out[at + 0x09] = static_cast<uint8_t>(h.org_to_base);
  out[at + 0x0a] = static_cast<uint8_t>(h.org_to_dec);
  for (size_t k = 0; k < h.fntname.size(); ++k)
    out[at + 0x0b + k] = static_cast<uint8_t>(h.fntname[k]);
  out[at + 0x0f] = static_cast<uint8_t>(h.unused);
}

}  // namespace

std::vector<uint8_t> write_font(const FontDef& def) {
  if (def.glyphs.empty() || !glyphs_well_formed(def.glyphs)) return {};
  if (def.text.size() > kLastTextEnd ||
      def.text.find(static_cast<char>(kTextEnd)) != std::string::npos)
    return {};
  const int first = def.glyphs.front().code;
  const auto nchrs = static_cast<size_t>(def.glyphs.back().code - first + 1);
  const size_t area = kPrefixSize + kHeaderSize + 3 * nchrs;
  size_t words = 0;
  for (const GlyphDef& g : def.glyphs) words += g.strokes.size();
  const size_t length = area + 2 * words;
  if (length > static_cast<size_t>(kMaxFileLength) || first > 0x7f) return {};

  std::vector<uint8_t> out(length, 0);
  FontDef laid = def;
  laid.fields.header_size = static_cast<uint16_t>(kPrefixSize);
  laid.fields.font_size = static_cast<uint16_t>(length);
  laid.header.nchrs = static_cast<int16_t>(nchrs);
  laid.header.first = static_cast<int8_t>(first);
  // The definitions' position counted from the header record.
  laid.header.cdefs = static_cast<int16_t>(area - kPrefixSize);
  write_prefix(out, laid);
  write_header(out, laid.header);

  size_t offset = 0;
  for (const GlyphDef& g : def.glyphs) {
    const auto k = static_cast<size_t>(g.code - first);
    put_u16le(out, kPrefixSize + kHeaderSize + 2 * k, static_cast<uint16_t>(offset));
    out[kPrefixSize + kHeaderSize + 2 * nchrs + k] = static_cast<uint8_t>(g.width);
    for (const STROKE& s : g.strokes) {
      put_u16le(out, area + offset, encode(s.opcode, s.x, s.y));
      offset += 2;
    }
  }
  return out;
}

}  // namespace fontfile
