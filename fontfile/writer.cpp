/*
 * Builds a whole font file in memory from a FontDef: prefix record, header record, offset table,
 * width table and stroke area, in that order. write_font first lets check_def refuse what cannot
 * be laid out, then places loose bytes and encoded definitions in an Area, which records what
 * holds each byte so that definitions can share equal bytes. The file length is known only once
 * the area is filled, and the prefix record may have to carry it, so the records and tables are
 * written last.
 */
#include "fontfile/writer.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>

#include "fontfile/font.h"
#include "fontfile/grid.h"
#include "fontfile/strokes.h"

namespace fontfile {

namespace {

constexpr size_t kTablesPos = kPrefixSize + kHeaderSize;  // 0x90, the offset table

void put_u16le(std::vector<uint8_t>& out, size_t at, uint16_t v) {
  out[at] = static_cast<uint8_t>(v & 0xff);
  out[at + 1] = static_cast<uint8_t>(v >> 8);
}

Error glyph_error(int code, const char* what) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "code 0x%02x", code);
  return Error{buf, what};
}

Error font_error(std::string what) {
  return Error{"", std::move(what)};
}

// A definition decodes back to the same strokes only if its one end stroke is its last.
std::optional<Error> check_glyph(const GlyphDef& g) {
  if (g.strokes.empty()) return glyph_error(g.code, "a definition needs its end stroke");
  for (size_t k = 0; k < g.strokes.size(); ++k) {
    const STROKE& s = g.strokes[k];
    // The two sides must agree at each stroke: an end stroke in the middle gives true against
    // false, a last stroke that is no end gives false against true, and both are refused.
    if ((s.opcode == 0) != (k + 1 == g.strokes.size()))
      return glyph_error(g.code, "a definition has one end stroke, its last");
    if (s.opcode < 0 || s.opcode > 3) return glyph_error(g.code, "an opcode is not 0 to 3");
    if (!fits_grid(s.x, s.y))
      return glyph_error(g.code, ("a coordinate lies outside " + grid_range()).c_str());
  }
  return {};
}

std::optional<Error> check_def(const FontDef& def) {
  if (def.text.size() > kLastTextEnd)
    return font_error("the prefix text is " + std::to_string(def.text.size()) +
                      " bytes long, more than " + std::to_string(kLastTextEnd));
  if (def.text.find(static_cast<char>(kTextEnd)) != std::string::npos)
    return font_error("the prefix text holds a 0x1a byte, which would end it");
  // The text, its end byte, the 12 field bytes and the tail share 128 bytes: 100 bytes of text
  // leave room for a tail of 15, and 115 leave none.
  if (def.text.size() + 1 + kFheaderSize + def.prefix_tail.size() > kPrefixSize)
    return font_error(
        "the prefix text and the bytes behind its fields do not fit the 128-byte record");
  const int first = static_cast<uint8_t>(def.header.first);
  const int nchrs = def.header.nchrs;
  if (def.header.first < 0) return font_error("the first code is above 0x7f");
  // first + nchrs is one past the last code: 0x20 with 224 codes reaches 256 and passes, with 225
  // it is refused.
  if (nchrs < 0 || first + nchrs > static_cast<int>(kCodes))
    return font_error("the code range does not lie within 0x00..0xff");
  for (size_t k = 0; k < def.glyphs.size(); ++k) {
    const GlyphDef& g = def.glyphs[k];
    if (g.code < first || g.code >= first + nchrs)
      return glyph_error(g.code, "lies outside the font's code range");
    // Strict ascent also rules out duplicates, and it lets the check after the loop look for the
    // first code's glyph at the front alone.
    if (k > 0 && g.code <= def.glyphs[k - 1].code)
      return glyph_error(g.code, "the codes are not ascending");
    if (auto e = check_glyph(g)) return e;
  }
  if (nchrs > 0 && (def.glyphs.empty() || def.glyphs.front().code != first))
    return font_error("the first code of the range has no glyph; it is always listed");
  return {};
}

std::vector<uint8_t> encode_definition(const GlyphDef& g) {
  std::vector<uint8_t> bytes(2 * g.strokes.size());
  for (size_t k = 0; k < g.strokes.size(); ++k)
    put_u16le(bytes, 2 * k, encode(g.strokes[k].opcode, g.strokes[k].x, g.strokes[k].y));
  return bytes;
}

// The stroke area as it is filled: which bytes a definition or loose bytes hold.
class Area {
 public:
  enum Owner : uint8_t { kFree, kDefinition, kLoose };

  void reserve_length(size_t n) {
    if (n > bytes_.size()) {
      bytes_.resize(n, 0);
      owner_.resize(n, kFree);
    }
  }
  // Overwrites what stands there without asking fits, so loose bytes have to go in before the
  // definitions, which then keep clear of them.
  void put_loose(const LooseBytes& l) {
    reserve_length(l.at + l.bytes.size());
    for (size_t k = 0; k < l.bytes.size(); ++k) {
      bytes_[l.at + k] = l.bytes[k];
      owner_[l.at + k] = kLoose;
    }
  }
  // True when the definition can stand at `at` beside what is already placed.
  bool fits(size_t at, const std::vector<uint8_t>& d) const {
    // Bytes past the current end count as free, and an overlap with another definition is accepted
    // where the bytes agree: a definition equal to the tail of a longer one can stand inside it.
    for (size_t k = 0; k < d.size() && at + k < bytes_.size(); ++k) {
      const Owner o = static_cast<Owner>(owner_[at + k]);
      if (o == kLoose || (o == kDefinition && bytes_[at + k] != d[k])) return false;
    }
    return true;
  }
  void put(size_t at, const std::vector<uint8_t>& d) {
    reserve_length(at + d.size());
    for (size_t k = 0; k < d.size(); ++k) {
      bytes_[at + k] = d[k];
      owner_[at + k] = kDefinition;
    }
  }
  size_t size() const { return bytes_.size(); }
  const std::vector<uint8_t>& bytes() const { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
  std::vector<uint8_t> owner_;
};

void write_prefix(std::vector<uint8_t>& out, const FontDef& def, uint16_t font_size) {
  std::copy(def.text.begin(), def.text.end(), out.begin());
  size_t at = def.text.size();
  out[at++] = kTextEnd;
  const FHEADER& f = def.fields;
  put_u16le(out, at, f.header_size);
  std::copy(f.font_name.begin(), f.font_name.end(), out.begin() + static_cast<long>(at) + 2);
  put_u16le(out, at + 6, font_size);
  out[at + 8] = f.font_major;
  out[at + 9] = f.font_minor;
  out[at + 10] = f.min_major;
  out[at + 11] = f.min_minor;
  std::copy(def.prefix_tail.begin(), def.prefix_tail.end(),
            out.begin() + static_cast<long>(at + kFheaderSize));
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

Result<WrittenFont> write_font(const FontDef& def) {
  if (auto e = check_def(def)) return *std::move(e);
  WrittenFont result;

  const int first = def.header.first;
  const auto nchrs = static_cast<size_t>(def.header.nchrs);
  Area area;
  area.reserve_length(def.area_length);
  for (const LooseBytes& l : def.loose) area.put_loose(l);

  std::array<uint16_t, kCodes> offsets{};
  std::map<std::string, size_t> placed;  // a definition's bytes, and where they stand
  // Unchanged glyphs with a known offset are placed first. If an edited glyph used to share bytes
  // with one of them, it is the edited one that meets differing bytes and has to move.
  for (const bool unchanged_pass : {true, false}) {
    for (const GlyphDef& g : def.glyphs) {
      if ((g.unchanged && g.offset) != unchanged_pass) continue;
      const std::vector<uint8_t> d = encode_definition(g);
      const std::string key(d.begin(), d.end());
      const bool is_first = g.code == first;
      size_t at;
      // Offset 0 is kept for the first code: a code without a glyph also has 0 in the offset
      // table, so another glyph at 0 could not be told from it.
      if (g.offset && (is_first || *g.offset != 0) && area.fits(*g.offset, d)) {
        at = *g.offset;
      } else {
        if (g.offset) result.moved.push_back(g.code);
        // Reuses the place of an identical definition, else appends at the end. In a still empty
        // area a glyph other than the first code's starts at 1, which leaves byte 0 unused.
        if (auto same = placed.find(key); same != placed.end() && (is_first || same->second != 0))
          at = same->second;
        else
          at = std::max<size_t>(area.size(), is_first ? 0 : 1);
      }
      area.put(at, d);
      placed.emplace(key, at);
      offsets[static_cast<size_t>(g.code)] = static_cast<uint16_t>(at);
    }
  }

  // Each code takes 3 table bytes, 2 for its offset and 1 for its width, so 10 codes put the
  // stroke area at 0x90 + 30 = 0xae.
  const size_t area_pos = kTablesPos + 3 * nchrs;
  const size_t length = area_pos + area.size();
  if (length > static_cast<size_t>(kMaxFileLength)) {
    return font_error("the font would be " + std::to_string(length) + " bytes long, 65536 or more");
  }
  std::vector<uint8_t> out(length, 0);
  HEADER h = def.header;
  if (!def.keep_cdefs) h.cdefs = static_cast<int16_t>(area_pos);
  const uint16_t font_size =
      def.keep_font_size ? def.fields.font_size : static_cast<uint16_t>(length);
  write_prefix(out, def, font_size);
  write_header(out, h);
  for (size_t k = 0; k < nchrs; ++k) {
    const size_t code = static_cast<size_t>(first) + k;
    put_u16le(out, kTablesPos + 2 * k, offsets[code]);
    out[kTablesPos + 2 * nchrs + k] = static_cast<uint8_t>(def.blank_widths[code]);
  }
  // Has to follow the loop above, so that a glyph's own width replaces the blank width of its
  // code.
  for (const GlyphDef& g : def.glyphs)
    out[kTablesPos + 2 * nchrs + static_cast<size_t>(g.code - first)] =
        static_cast<uint8_t>(g.width);
  std::copy(area.bytes().begin(), area.bytes().end(), out.begin() + static_cast<long>(area_pos));
  // A font without characters may be cut to the given length, even inside a record, but only when
  // the bytes dropped are all 0; a reader that fills a short record with 0 then gets the same
  // fields.
  if (def.file_length && nchrs == 0 && *def.file_length < length &&
      std::all_of(out.begin() + static_cast<long>(*def.file_length), out.end(),
                  [](uint8_t b) { return b == 0; }))
    out.resize(*def.file_length);
  result.bytes = std::move(out);
  return result;
}

}  // namespace fontfile
