#include "formats/otf.h"

#include <hb.h>

#include <woff2/encode.h>
#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <map>
#include <mutex>
#include <optional>

#include "fontfile/lines.h"
#include "fontfile/utf8.h"
#include "formats/encoding.h"
#include "formats/glyph_names.h"
#include "formats/metrics.h"
#include "formats/outline_font.h"
#include "formats/parallel.h"
#include "formats/text.h"

namespace formats {

namespace {

// ---- characters and names ---------------------------------------------------------------------

// The character a code stands for in the encoding; codes that stand for none of their own (the
// controls below 0x20 and 0x7f in Latin-1 and cp1252, the holes of cp1252) get no glyph. Format 4
// maps the Basic Multilingual Plane, where every character of the encodings lies.
std::optional<uint32_t> character_of(int code, Encoding encoding) {
  if (!has_character(code, encoding)) return std::nullopt;
  const auto c = code_to_char(code, encoding);
  if (!c || *c > 0xffff) return std::nullopt;
  return static_cast<uint32_t>(*c);
}

std::string code_place(int code) {
  return "glyph " + code_name(code);
}

// UTF-8 as UTF-16 code units; std::nullopt on bytes that are not UTF-8.
std::optional<std::u16string> utf16_of(std::string_view utf8) {
  std::u16string out;
  while (!utf8.empty()) {
    const auto c = fontfile::decode_utf8(utf8);
    if (!c) return std::nullopt;
    if (c->cp >= 0x10000) {
      out += static_cast<char16_t>(0xd800 + ((c->cp - 0x10000) >> 10));
      out += static_cast<char16_t>(0xdc00 + ((c->cp - 0x10000) & 0x3ff));
    } else {
      out += static_cast<char16_t>(c->cp);
    }
    utf8.remove_prefix(c->length);
  }
  return out;
}

template <size_t N>
std::string field_text(const std::array<uint8_t, N>& field) {
  std::string s;
  for (const auto c : field) {
    if (c == 0) break;
    s += static_cast<char>(c);
  }
  return s;
}

std::string header_name(const fontfile::LoadedFont& font) {
  std::string s;
  for (const auto c : font.header.fntname) {
    if (c == 0) break;
    s += static_cast<char>(c);
  }
  return s;
}

// The family: the option, else the prefix record's font name, else the header's, else "skrib".
std::string family_of(const fontfile::LoadedFont& font, const OutlineFontOptions& o) {
  if (!o.family.empty()) return o.family;
  for (const std::string& name : {field_text(font.fields.font_name), header_name(font)}) {
    std::string trimmed = name;
    while (!trimmed.empty() && trimmed.back() == ' ') trimmed.pop_back();
    if (!trimmed.empty()) return bytes_to_utf8(trimmed);
  }
  return "skrib";
}

// A PostScript name: printable ASCII without spaces and the ten characters it reserves, at most
// 63 characters.
std::string postscript_name(const std::string& family, const std::string& style) {
  auto clean = [](const std::string& s) {
    std::string out;
    for (const char c : s)
      if (c > 32 && c < 127 && std::string_view("[](){}<>/%").find(c) == std::string_view::npos)
        out += c;
    return out;
  };
  std::string name = clean(family);
  if (name.empty()) name = "skrib";
  const std::string s = clean(style);
  if (!s.empty()) name += "-" + s;
  return name.substr(0, 63);
}

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// ---- big-endian bytes -------------------------------------------------------------------------

class Table {
 public:
  void u8(uint32_t v) { b_.push_back(static_cast<uint8_t>(v)); }
  void u16(uint32_t v) {
    u8(v >> 8);
    u8(v & 0xff);
  }
  void i16(int32_t v) { u16(static_cast<uint16_t>(static_cast<int16_t>(v))); }
  void u32(uint32_t v) {
    u16(v >> 16);
    u16(v & 0xffff);
  }
  void i64(int64_t v) {
    u32(static_cast<uint32_t>(static_cast<uint64_t>(v) >> 32));
    u32(static_cast<uint32_t>(static_cast<uint64_t>(v) & 0xffffffffu));
  }
  void tag(const char (&t)[5]) {
    for (int k = 0; k < 4; ++k) u8(static_cast<unsigned char>(t[k]));
  }
  void bytes(const std::vector<uint8_t>& more) { b_.insert(b_.end(), more.begin(), more.end()); }
  void pad4() {
    while (b_.size() % 4) u8(0);
  }
  size_t size() const { return b_.size(); }
  const std::vector<uint8_t>& data() const { return b_; }

 private:
  std::vector<uint8_t> b_;
};

// ---- the glyphs -------------------------------------------------------------------------------

struct OutlineGlyph {
  std::string name;
  std::optional<uint32_t> character;  // none for .notdef
  int32_t advance = 0;
  std::vector<Contour> contours;
  Box box;  // in font units
  size_t points = 0;
  int32_t grid = 0;             // outlined on a grid of this many font units instead of exactly
  std::optional<Error> failed;  // why it could not be outlined
};

// Scaled and rounded half up, as advances are.
int32_t scaled(double grid, double scale) {
  return static_cast<int32_t>(std::floor(grid * scale + 0.5));
}

struct Geometry {
  Metrics m;
  double scale = 1;      // font units a grid unit
  double pen_width = 1;  // font units
  int32_t cell = 1;      // the finest grid a glyph is outlined on instead of exactly
  int32_t cap = 0, base = 0, dec = 0;
  bool single_line = false;  // retraced lines instead of the pen's outlines
};

Result<PenOutline> glyph_outline(const fontfile::Glyph& g, const Geometry& geo,
                                 OutlineBounds& bounds) {
  const std::vector<PenPath> paths = pen_paths(fontfile::glyph_lines(g.strokes), geo.scale);
  if (geo.single_line) return PenOutline{retraced_outline(paths), 0};
  return bounded_stroke_outline(paths, geo.pen_width, bounds);
}

void measure(OutlineGlyph& g) {
  for (const Contour& c : g.contours) {
    g.points += c.size();
    for (const OutlinePoint& p : c) g.box.add(p.x, p.y);
  }
}

// A box of the missing width between the base and cap lines, drawn with the same pen.
OutlineGlyph notdef_glyph(const Geometry& geo) {
  OutlineGlyph g;
  g.name = ".notdef";
  g.advance = scaled(missing_advance(geo.m), geo.scale);
  const double x0 = g.advance * 0.2, x1 = g.advance * 0.8;
  const double y0 = geo.m.base * geo.scale, y1 = geo.m.cap * geo.scale;
  const PenPath box = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}};
  g.contours = geo.single_line ? retraced_outline({box})
                               : stroke_outline({box}, std::min(geo.pen_width, (x1 - x0) / 3));
  measure(g);
  return g;
}

// What a glyph outlined on the grid says: on the pen's own grid it is as near the true shape as
// the exact outline; the font's finest grid may be coarser at a large em, and a coarser one still
// is taken where neither that nor the exact outline fits a glyph's points; each is as near as
// 0.71 of its cell.
std::string grid_warning(int32_t cell, const Geometry& geo) {
  const std::string on_grid =
      "outlined on a grid of " + std::to_string(cell) + " font units instead";
  const std::string within =
      ", within " + std::to_string((cell * 7072 + 9999) / 10000) + " font units of the true shape";
  const std::string costly = "its lines overlap too much for the exact outline in bounded time; ";
  if (cell <= grid_cell(geo.pen_width))
    return costly + on_grid + ", within the same distance of the true shape";
  if (cell <= geo.cell) return costly + on_grid + " (a thousandth of the em)" + within;
  return "its outline, exact or on the finest grid, costs too much or has more than the " +
         std::to_string(kMostGlyphPoints) + " points a glyph holds; " + on_grid + within;
}

// A contour's points must fit TrueType's 16-bit coordinates, and a glyph's count its 16-bit
// point numbers.
std::optional<Error> unfit(const OutlineGlyph& g, int code) {
  constexpr int32_t lo = std::numeric_limits<int16_t>::min(),
                    hi = std::numeric_limits<int16_t>::max();
  if (!g.box.empty && (g.box.x0 < lo || g.box.y0 < lo || g.box.x1 > hi || g.box.y1 > hi))
    return Error{code_place(code),
                 "the outline reaches beyond the 16-bit range of font units (" +
                     std::to_string(g.box.x0) + ".." + std::to_string(g.box.x1) + " by " +
                     std::to_string(g.box.y0) + ".." + std::to_string(g.box.y1) + "); a smaller " +
                     setting("units_per_em") + " or " + setting("weight") + " fits"};
  if (g.points > kMostGlyphPoints || g.contours.size() > 0x7fff)
    return Error{code_place(code), "the outline has " + std::to_string(g.points) +
                                       " points, more than a TrueType glyph holds"};
  return std::nullopt;
}

// ---- tables -------------------------------------------------------------------------------

// glyf and loca (long offsets), all points on the curve.
void glyph_tables(const std::vector<OutlineGlyph>& glyphs, Table& glyf, Table& loca) {
  for (const OutlineGlyph& g : glyphs) {
    loca.u32(static_cast<uint32_t>(glyf.size()));
    if (g.contours.empty()) continue;
    glyf.i16(static_cast<int32_t>(g.contours.size()));
    glyf.i16(g.box.x0);
    glyf.i16(g.box.y0);
    glyf.i16(g.box.x1);
    glyf.i16(g.box.y1);
    size_t end = 0;
    for (const Contour& c : g.contours) {
      end += c.size();
      glyf.u16(static_cast<uint32_t>(end - 1));
    }
    glyf.u16(0);  // no instructions
    std::vector<uint8_t> flags;
    Table xs, ys;
    OutlinePoint pen;
    for (const Contour& c : g.contours)
      for (const OutlinePoint& p : c) {
        uint8_t f = 0x01;  // on the curve
        auto coordinate = [&f](int32_t d, uint8_t short_bit, uint8_t same_bit, Table& t) {
          if (d == 0) {
            f |= same_bit;
          } else if (d >= -255 && d <= 255) {
            f |= short_bit;
            if (d > 0) f |= same_bit;  // with the short bit: the value is positive
            t.u8(static_cast<uint32_t>(std::abs(d)));
          } else {
            t.i16(d);
          }
        };
        coordinate(p.x - pen.x, 0x02, 0x10, xs);
        coordinate(p.y - pen.y, 0x04, 0x20, ys);
        flags.push_back(f);
        pen = p;
      }
    for (size_t k = 0; k < flags.size();) {
      size_t run = 1;
      while (k + run < flags.size() && flags[k + run] == flags[k] && run < 256) ++run;
      if (run > 1) {
        glyf.u8(flags[k] | 0x08u);
        glyf.u8(static_cast<uint32_t>(run - 1));
      } else {
        glyf.u8(flags[k]);
      }
      k += run;
    }
    glyf.bytes(xs.data());
    glyf.bytes(ys.data());
    glyf.pad4();
  }
  loca.u32(static_cast<uint32_t>(glyf.size()));
}

// cmap: one format 4 subtable, for Unicode BMP (0, 3) and Windows Unicode BMP (3, 1). Each run of
// consecutive characters whose glyphs are consecutive too is one segment with one delta.
Table cmap_table(const std::vector<OutlineGlyph>& glyphs) {
  std::map<uint32_t, uint32_t> glyph_of;  // by character, ascending; the first code keeps one
  for (size_t gid = 0; gid < glyphs.size(); ++gid)
    if (glyphs[gid].character) glyph_of.emplace(*glyphs[gid].character, static_cast<uint32_t>(gid));
  struct Segment {
    uint32_t start, end, first_glyph;
  };
  std::vector<Segment> segments;
  for (const auto& [c, gid] : glyph_of) {
    if (!segments.empty() && segments.back().end + 1 == c &&
        segments.back().first_glyph + (c - segments.back().start) == gid)
      segments.back().end = c;
    else
      segments.push_back({c, c, gid});
  }
  segments.push_back({0xffff, 0xffff, 0});  // the closing segment, to .notdef
  const auto n = static_cast<uint32_t>(segments.size());
  uint32_t search = 1, selector = 0;
  while (search * 2 <= n) {
    search *= 2;
    ++selector;
  }
  Table t;
  t.u16(0);  // version
  t.u16(2);
  for (const auto& [platform, encoding] : {std::pair{0u, 3u}, std::pair{3u, 1u}}) {
    t.u16(platform);
    t.u16(encoding);
    t.u32(4 + 2 * 8);
  }
  t.u16(4);
  t.u16(16 + 8 * n);
  t.u16(0);  // language
  t.u16(2 * n);
  t.u16(2 * search);
  t.u16(selector);
  t.u16(2 * n - 2 * search);
  for (const Segment& s : segments) t.u16(s.end);
  t.u16(0);
  for (const Segment& s : segments) t.u16(s.start);
  for (const Segment& s : segments) t.u16((s.first_glyph - s.start) & 0xffffu);
  for (size_t k = 0; k < segments.size(); ++k) t.u16(0);
  return t;
}

// The OS/2 Unicode ranges (bit, first, last) that the characters of the encodings fall in.
struct UnicodeRange {
  uint32_t bit, first, last;
};
constexpr UnicodeRange kUnicodeRanges[] = {
    {0, 0x0000, 0x007f},   // Basic Latin
    {1, 0x0080, 0x00ff},   // Latin-1 Supplement
    {2, 0x0100, 0x017f},   // Latin Extended-A
    {3, 0x0180, 0x024f},   // Latin Extended-B
    {5, 0x02b0, 0x02ff},   // Spacing Modifier Letters
    {7, 0x0370, 0x03ff},   // Greek
    {31, 0x2000, 0x206f},  // General Punctuation
    {33, 0x20a0, 0x20cf},  // Currency Symbols
    {34, 0x2100, 0x214f},  // Letterlike Symbols
    {37, 0x2190, 0x21ff},  // Arrows
    {38, 0x2200, 0x22ff},  // Mathematical Operators
    {39, 0x2300, 0x23ff},  // Miscellaneous Technical
    {43, 0x2500, 0x257f},  // Box Drawing
    {44, 0x2580, 0x259f},  // Block Elements
    {45, 0x25a0, 0x25ff},  // Geometric Shapes
    {46, 0x2600, 0x26ff},  // Miscellaneous Symbols
};

std::array<uint32_t, 4> unicode_ranges(const std::vector<OutlineGlyph>& glyphs) {
  std::array<uint32_t, 4> bits{};
  for (const OutlineGlyph& g : glyphs)
    if (g.character)
      for (const UnicodeRange& r : kUnicodeRanges)
        if (*g.character >= r.first && *g.character <= r.last)
          bits[r.bit / 32] |= 1u << (r.bit % 32);
  return bits;
}

Table name_table(const std::vector<std::pair<uint16_t, std::u16string>>& names) {
  Table t, strings;
  t.u16(0);
  t.u16(static_cast<uint32_t>(names.size()));
  t.u16(static_cast<uint32_t>(6 + 12 * names.size()));
  for (const auto& [id, text] : names) {
    t.u16(3);      // Windows
    t.u16(1);      // Unicode BMP
    t.u16(0x409);  // English (United States)
    t.u16(id);
    t.u16(static_cast<uint32_t>(2 * text.size()));
    t.u16(static_cast<uint32_t>(strings.size()));
    for (const char16_t c : text) strings.u16(c);
  }
  t.bytes(strings.data());
  return t;
}

Table post_table(const std::vector<OutlineGlyph>& glyphs, int32_t underline_position,
                 int32_t underline_thickness) {
  Table t;
  t.u32(0x00020000);
  t.u32(0);  // italic angle
  t.i16(underline_position);
  t.i16(underline_thickness);
  t.u32(0);  // proportional
  for (int k = 0; k < 4; ++k) t.u32(0);
  t.u16(static_cast<uint32_t>(glyphs.size()));
  // .notdef is standard name 0; the others follow the 258 standard Macintosh names.
  uint32_t next = 258;
  for (const OutlineGlyph& g : glyphs) t.u16(g.character ? next++ : 0);
  for (const OutlineGlyph& g : glyphs) {
    if (!g.character) continue;
    t.u8(static_cast<uint32_t>(g.name.size()));
    for (const char c : g.name) t.u8(static_cast<unsigned char>(c));
  }
  return t;
}

// ---- the font -----------------------------------------------------------------------------

struct Tables {
  std::vector<std::pair<hb_tag_t, Table>> list;
  void add(const char (&tag)[5], Table t) {
    list.emplace_back(HB_TAG(tag[0], tag[1], tag[2], tag[3]), std::move(t));
  }
};

Result<std::vector<uint8_t>> pack(const Tables& tables) {
  hb_face_t* face = hb_face_builder_create();
  for (const auto& [tag, table] : tables.list) {
    hb_blob_t* blob = hb_blob_create(reinterpret_cast<const char*>(table.data().data()),
                                     static_cast<unsigned>(table.size()), HB_MEMORY_MODE_DUPLICATE,
                                     nullptr, nullptr);
    const bool added = hb_face_builder_add_table(face, tag, blob);
    hb_blob_destroy(blob);
    if (!added) {
      hb_face_destroy(face);
      return Error{"", "could not add a table to the font"};
    }
  }
  hb_blob_t* blob = hb_face_reference_blob(face);
  unsigned length = 0;
  const char* data = hb_blob_get_data(blob, &length);
  std::vector<uint8_t> out(data, data + length);
  hb_blob_destroy(blob);
  hb_face_destroy(face);
  if (out.empty()) return Error{"", "could not lay out the font's tables"};
  return out;
}

// Debian's WOFF2 library is built with its command-line tool's messages: it says "Compressed N
// to M." and what failed through C's stderr stream. For the length of the call that stream is a
// buffer in memory, so that what it says can become the error's text, while file descriptor 2
// (where other threads, and the Python interpreter, write) is left as it is. One call at a time
// points the stream away.
class CaughtMessages {
 public:
  CaughtMessages() : lock_(mutex()) {
    std::fflush(stderr);
    buffer_ = ::open_memstream(&text_, &length_);
    if (!buffer_) return;
    saved_ = stderr;
    stderr = buffer_;
  }
  ~CaughtMessages() {
    restore();
    std::free(text_);
  }
  CaughtMessages(const CaughtMessages&) = delete;
  CaughtMessages& operator=(const CaughtMessages&) = delete;

  // What was said, the stream given back first; "Compressed N to M." is left out.
  std::string text() {
    restore();
    std::string said;
    std::string_view all(text_ ? text_ : "", text_ ? length_ : 0);
    while (!all.empty()) {
      const size_t end = all.find('\n');
      const std::string_view line = all.substr(0, end);
      all.remove_prefix(end == std::string_view::npos ? all.size() : end + 1);
      if (line.empty() || line.rfind("Compressed ", 0) == 0) continue;
      if (!said.empty()) said += "; ";
      said += line;
    }
    return said;
  }

 private:
  static std::mutex& mutex() {
    static std::mutex m;
    return m;
  }
  void restore() {
    if (!buffer_) return;
    stderr = saved_;
    std::fclose(buffer_);
    buffer_ = nullptr;
  }

  std::lock_guard<std::mutex> lock_;
  FILE* buffer_ = nullptr;
  FILE* saved_ = nullptr;
  char* text_ = nullptr;
  size_t length_ = 0;
};

Result<std::vector<uint8_t>> woff2_of(const std::vector<uint8_t>& sfnt) {
  std::vector<uint8_t> out(woff2::MaxWOFF2CompressedSize(sfnt.data(), sfnt.size()));
  size_t length = out.size();
  bool compressed = false;
  std::string said;
  {
    CaughtMessages caught;
    compressed = woff2::ConvertTTFToWOFF2(sfnt.data(), sfnt.size(), out.data(), &length);
    said = caught.text();
  }
  if (!compressed)
    return Error{"", "could not compress the font as WOFF2" + (said.empty() ? "" : ": " + said)};
  out.resize(length);
  return out;
}

}  // namespace

StyleClass style_class(const std::string& style) {
  std::string s;
  for (const char c : lower(style))
    if (std::isalpha(static_cast<unsigned char>(c))) s += c;
  StyleClass out;
  out.italic = s.find("italic") != std::string::npos || s.find("oblique") != std::string::npos;
  // Longer names first, so that "semibold" is not taken for "bold".
  static const std::array<std::pair<const char*, uint16_t>, 15> kWeights = {{
      {"extralight", 200},
      {"ultralight", 200},
      {"semibold", 600},
      {"demibold", 600},
      {"extrabold", 800},
      {"ultrabold", 800},
      {"thin", 100},
      {"hairline", 100},
      {"light", 300},
      {"medium", 500},
      {"bold", 700},
      {"black", 900},
      {"heavy", 900},
      {"regular", 400},
      {"book", 400},
  }};
  for (const auto& [word, weight] : kWeights)
    if (s.find(word) != std::string::npos) {
      out.weight_class = weight;
      break;
    }
  return out;
}

FontNames font_names(const std::string& family, const std::string& style) {
  bool italic = false;
  std::string rest;  // the words that are not italic or oblique, as given
  size_t at = 0;
  while (at < style.size()) {
    const size_t end = std::min(style.find(' ', at), style.size());
    const std::string word = style.substr(at, end - at);
    const std::string l = lower(word);
    if (l == "italic" || l == "oblique")
      italic = true;
    else if (!word.empty())
      rest += (rest.empty() ? "" : " ") + word;
    at = end + 1;
  }
  FontNames n;
  const std::string r = lower(rest);
  if (r.empty() || r == "regular" || r == "bold") {
    n.bold = r == "bold";
    n.family = family;
  } else {
    n.family = family + " " + rest;
  }
  n.subfamily = n.bold ? (italic ? "Bold Italic" : "Bold") : (italic ? "Italic" : "Regular");
  n.typographic = n.family != family || n.subfamily != style;
  return n;
}

namespace {

Geometry geometry_of(const fontfile::LoadedFont& font, const OutlineFontOptions& o) {
  Geometry geo;
  geo.m = font_metrics(font);
  geo.scale = static_cast<double>(o.units_per_em) / geo.m.height();
  geo.pen_width = o.weight * geo.scale;
  geo.cell = finest_cell(geo.pen_width, o.units_per_em);
  geo.cap = scaled(geo.m.cap, geo.scale);
  geo.base = scaled(geo.m.base, geo.scale);
  geo.dec = scaled(geo.m.dec, geo.scale);
  geo.single_line = o.single_line;
  return geo;
}

// The glyphs to outline one after another: those whose definitions end at the same word (one
// definition entered at several places, each the next one's lines and a few more), shortest
// first, so that each can keep what it shares with the one before; every other glyph alone.
std::vector<std::vector<size_t>> outline_jobs(const std::vector<const fontfile::Glyph*>& sources,
                                              const Geometry& geo, size_t threads) {
  std::map<size_t, std::vector<size_t>> by_end;
  std::vector<std::vector<size_t>> jobs;
  for (size_t k = 0; k < sources.size(); ++k) {
    if (!sources[k]) continue;
    if (geo.single_line)
      jobs.push_back({k});
    else
      by_end[size_t{sources[k]->offset} + 2 * sources[k]->words].push_back(k);
  }
  // A long sequence is cut into parts for the threads, each counting its own grid and the first
  // glyph of each in full: as many as memory allows (some 256 MB of counts in all), and fewer for
  // long definitions, whose first glyph is most of a part's work.
  const double cells =
      GridSequence::cells(geo.pen_width, -64 * geo.scale, 63 * geo.scale, geo.cell);
  const double most = std::clamp(6.4e7 / cells, 1.0, static_cast<double>(threads));
  for (auto& [end, ks] : by_end) {
    std::sort(ks.begin(), ks.end(),
              [&sources](size_t a, size_t b) { return sources[a]->offset > sources[b]->offset; });
    const auto longest = static_cast<double>(sources[ks.back()]->strokes.size());
    const auto parts = static_cast<size_t>(std::clamp(16000 / std::max(longest, 1.0), 1.0, most));
    const size_t step = std::max<size_t>(16, (ks.size() + parts - 1) / parts);
    for (size_t at = 0; at < ks.size(); at += step)
      jobs.emplace_back(ks.begin() + static_cast<std::ptrdiff_t>(at),
                        ks.begin() + static_cast<std::ptrdiff_t>(std::min(ks.size(), at + step)));
  }
  return jobs;
}

// What each job may spend: the font's finest grid, and an even share of the exact unions' work
// the whole font may do, among the jobs whose glyphs could do more than the least share (their
// pieces, and every pair of them, counted); a share is no more than one glyph may take alone,
// and no less than the least, so that a glyph within the first bounds is always made exactly.
// Shared out before any job starts, so that what a job may do does not depend on which
// finished first.
OutlineBounds job_bounds(const std::vector<std::vector<size_t>>& jobs,
                         const std::vector<const fontfile::Glyph*>& sources, const Geometry& geo) {
  constexpr size_t kMostExactWorkInAFont = 2 * kMostOverlappingPiecesAtAll;
  size_t costly = 0;
  for (const std::vector<size_t>& job : jobs) {
    size_t could = 0;
    for (const size_t k : job) {
      const size_t n = sources[k]->strokes.size();
      could += std::min(kExactWorkOfAPiece * n + n * n / 2, kMostExactWork);
    }
    if (could > kLeastExactWork) ++costly;
  }
  OutlineBounds b;
  b.cell = geo.cell;
  b.exact_work = std::clamp(kMostExactWorkInAFont / std::max<size_t>(costly, 1), kLeastExactWork,
                            kMostExactWork);
  return b;
}

// Widens every glyph's lines (SOURCES[k] is glyph k's definition, null for .notdef, which keeps
// its box, and for a glyph another one's outline stands for), on several threads when there is
// enough to do: a font of long definitions takes seconds on one. Each job, a glyph or glyphs
// that share their lines, writes to its glyphs' own slots.
void stroke_glyphs(std::vector<OutlineGlyph>& glyphs,
                   const std::vector<const fontfile::Glyph*>& sources, const Geometry& geo) {
  size_t strokes = 0;
  for (const fontfile::Glyph* g : sources) strokes += g ? g->strokes.size() : 0;
  constexpr size_t kStrokesForAThread = 8000, kMostThreads = 8;  // some 8 ms of work each
  const size_t wanted = std::min(strokes / kStrokesForAThread, kMostThreads);
  const std::vector<std::vector<size_t>> jobs = outline_jobs(sources, geo, kMostThreads);
  const OutlineBounds bounds = job_bounds(jobs, sources, geo);
  // Every point of a glyph lies on the grid, -64..63 grid units on both axes.
  const double lo = -64 * geo.scale, hi = 63 * geo.scale;
  for_each_job(jobs.size(), wanted, [&](size_t j) {
    std::optional<GridSequence> sequence;
    OutlineBounds left = bounds;
    if (jobs[j].size() > 1) sequence.emplace(geo.pen_width, lo, hi, bounds);
    for (const size_t k : jobs[j]) {
      auto made =
          sequence
              ? sequence->next(pen_paths(fontfile::glyph_lines(sources[k]->strokes), geo.scale))
              : glyph_outline(*sources[k], geo, left);
      if (made.ok()) {
        glyphs[k].contours = std::move(made.value().contours);
        glyphs[k].grid = made.value().grid;
      } else {
        glyphs[k].failed = made.error();
      }
    }
  });
}

// For each glyph the first one whose definition starts at the same offset, itself if none does.
std::vector<size_t> first_with_the_definition(const std::vector<const fontfile::Glyph*>& sources) {
  std::vector<size_t> first(sources.size());
  std::map<uint16_t, size_t> at_offset;
  for (size_t k = 0; k < sources.size(); ++k)
    first[k] = sources[k] ? at_offset.emplace(sources[k]->offset, k).first->second : k;
  return first;
}

// .notdef, then a glyph for every code that has a character, outlined.
Result<std::vector<OutlineGlyph>> outline_glyphs(const fontfile::LoadedFont& font,
                                                 const OutlineFontOptions& o, const Geometry& geo,
                                                 std::vector<Error>& warnings) {
  std::vector<OutlineGlyph> glyphs;
  std::vector<const fontfile::Glyph*> sources = {nullptr};
  std::vector<int> left_out;
  glyphs.push_back(notdef_glyph(geo));
  for (const fontfile::Glyph& g : font.glyphs) {
    const auto character = character_of(g.code, o.encoding);
    if (!character) {
      left_out.push_back(g.code);
      continue;
    }
    OutlineGlyph out;
    out.name = glyph_name(*character);
    out.character = character;
    if (g.width < 0)
      warnings.push_back(
          {code_place(g.code), "width " + std::to_string(g.width) + " is negative; advance 0"});
    out.advance = scaled(std::max<int>(0, g.width), geo.scale);
    if (out.advance > 0xffff)
      return Error{code_place(g.code), "the advance " + std::to_string(out.advance) +
                                           " does not fit 16 bits; a smaller " +
                                           setting("units_per_em") + " fits"};
    glyphs.push_back(std::move(out));
    sources.push_back(&g);
  }
  if (!left_out.empty())
    warnings.push_back({"", left_out_warning(left_out, o.encoding, "an outline font")});
  if (glyphs.size() > 0xffff) return Error{"", "too many glyphs"};

  // Codes that share a definition (the same offset) are outlined once: a font may point all of
  // its codes at one long definition.
  const std::vector<size_t> first = first_with_the_definition(sources);
  std::vector<const fontfile::Glyph*> distinct = sources;
  for (size_t k = 1; k < glyphs.size(); ++k)
    if (first[k] != k) distinct[k] = nullptr;
  stroke_glyphs(glyphs, distinct, geo);
  bool draws = false;
  for (size_t k = 1; k < glyphs.size(); ++k) {
    if (first[k] != k) glyphs[k].contours = glyphs[first[k]].contours;
    const int code = sources[k]->code;
    if (const auto& e = glyphs[first[k]].failed)
      return Error{code_place(code), "cannot be outlined: " + e->text()};
    if (first[k] == k && glyphs[k].grid > 0)
      warnings.push_back({code_place(code), grid_warning(glyphs[k].grid, geo)});
    measure(glyphs[k]);
    if (const auto e = unfit(glyphs[k], sources[k]->code)) return *e;
    draws = draws || !glyphs[k].contours.empty();
  }
  if (!draws)
    return Error{"", "no glyph with a character draws anything; there is no outline to make"};
  return glyphs;
}

// What hhea, maxp, OS/2 and head say of all the glyphs together, .notdef too.
struct Extents {
  Box all;
  int32_t widest = 0, average = 0;
  int32_t min_lsb = std::numeric_limits<int32_t>::max(), min_rsb = min_lsb;
  int32_t max_extent = std::numeric_limits<int32_t>::min();
  size_t max_points = 0, max_contours = 0;
  uint32_t first_char = 0xffff, last_char = 0;
};

Extents extents_of(const std::vector<OutlineGlyph>& glyphs) {
  Extents e;
  int64_t sum = 0, count = 0;
  for (const OutlineGlyph& g : glyphs) {
    e.all.add(g.box);
    e.widest = std::max(e.widest, g.advance);
    if (g.advance > 0) {
      sum += g.advance;
      ++count;
    }
    e.max_points = std::max(e.max_points, g.points);
    e.max_contours = std::max(e.max_contours, g.contours.size());
    if (g.character) {
      e.first_char = std::min(e.first_char, *g.character);
      e.last_char = std::max(e.last_char, *g.character);
    }
    if (g.box.empty) continue;
    e.min_lsb = std::min(e.min_lsb, g.box.x0);
    e.min_rsb = std::min(e.min_rsb, g.advance - g.box.x1);
    e.max_extent = std::max(e.max_extent, g.box.x1);
  }
  e.average = count ? static_cast<int32_t>((sum + count / 2) / count) : 0;
  return e;
}

// Everything the tables are made from.
struct Plan {
  const fontfile::LoadedFont& font;
  const OutlineFontOptions& o;
  Geometry geo;
  std::vector<OutlineGlyph> glyphs;
  Extents ext;
  StyleClass style;
  std::string family;
  int32_t line_gap = 0;   // the half-height render leaves between lines
  int32_t thickness = 1;  // the pen, for the underline and strikeout
  int32_t x_height = 0;

  FontNames names{};

  bool bold() const { return names.bold; }
  int32_t ascender() const { return std::max(geo.cap, ext.all.y1); }
  int32_t descender() const { return std::min(geo.dec, ext.all.y0); }
};

// head's dates: as given, else SOURCE_DATE_EPOCH, else now.
int64_t creation_time(const std::optional<int64_t>& given) {
  if (given) return *given;
  if (const char* e = std::getenv("SOURCE_DATE_EPOCH")) {
    char* end = nullptr;
    const long long v = std::strtoll(e, &end, 10);
    if (end != e && *end == 0 && v >= 0) return v;
  }
  return static_cast<int64_t>(std::time(nullptr));
}

Table head_table(const Plan& p) {
  Table head;
  head.u16(1);
  head.u16(0);
  // The revision M.m as the fixed-point number M + m/1000, as "Version M.mmm" says it.
  head.u32(static_cast<uint32_t>(p.font.fields.font_major) << 16 |
           static_cast<uint32_t>(std::lround(p.font.fields.font_minor * 65536.0 / 1000.0)));
  head.u32(0);  // checkSumAdjustment: the face builder sets it
  head.u32(0x5F0F3CF5);
  head.u16(0x000B);  // base line at y 0, origin at x 0, integer scaling
  head.u16(static_cast<uint32_t>(p.o.units_per_em));
  constexpr int64_t k1904To1970 = 2082844800;
  const int64_t created = creation_time(p.o.created);
  head.i64(created + k1904To1970);
  head.i64(created + k1904To1970);
  head.i16(p.ext.all.x0);
  head.i16(p.ext.all.y0);
  head.i16(p.ext.all.x1);
  head.i16(p.ext.all.y1);
  head.u16((p.bold() ? 1u : 0u) | (p.style.italic ? 2u : 0u));
  head.u16(8);  // smallest readable size in pixels
  head.i16(2);  // left to right, with neutrals
  head.i16(1);  // long loca offsets
  head.i16(0);
  return head;
}

Table hhea_table(const Plan& p) {
  Table hhea;
  hhea.u16(1);
  hhea.u16(0);
  hhea.i16(p.ascender());
  hhea.i16(p.descender());
  // The same line distance as the typo metrics give.
  hhea.i16(std::max(0, (p.geo.cap - p.geo.dec + p.line_gap) - (p.ascender() - p.descender())));
  hhea.u16(static_cast<uint32_t>(p.ext.widest));
  hhea.i16(p.ext.min_lsb);
  hhea.i16(p.ext.min_rsb);
  hhea.i16(p.ext.max_extent);
  hhea.i16(1);  // caret upright
  hhea.i16(0);
  hhea.i16(0);
  for (int k = 0; k < 5; ++k) hhea.i16(0);  // reserved, then metricDataFormat
  hhea.u16(static_cast<uint32_t>(p.glyphs.size()));
  return hhea;
}

Table maxp_table(const Plan& p) {
  Table maxp;
  maxp.u32(0x00010000);
  maxp.u16(static_cast<uint32_t>(p.glyphs.size()));
  maxp.u16(static_cast<uint32_t>(p.ext.max_points));
  maxp.u16(static_cast<uint32_t>(p.ext.max_contours));
  maxp.u16(0);  // no composite glyphs
  maxp.u16(0);
  maxp.u16(2);  // zones: no instructions use the twilight zone
  for (int k = 0; k < 8; ++k) maxp.u16(0);
  return maxp;
}

Table os2_table(const Plan& p) {
  const int32_t em = p.o.units_per_em;
  Table os2;
  os2.u16(4);
  os2.i16(p.ext.average);
  os2.u16(p.style.weight_class);
  os2.u16(5);              // normal width
  os2.u16(0);              // installable: no embedding restrictions
  os2.i16(em * 65 / 100);  // subscript x and y size, x and y offset
  os2.i16(em * 60 / 100);
  os2.i16(0);
  os2.i16(em * 7 / 100);
  os2.i16(em * 65 / 100);  // superscript
  os2.i16(em * 60 / 100);
  os2.i16(0);
  os2.i16(em * 35 / 100);
  os2.i16(p.thickness);  // strikeout size and position
  os2.i16(p.x_height / 2);
  os2.i16(0);                              // no family class
  for (int k = 0; k < 10; ++k) os2.u8(0);  // PANOSE: any
  for (const uint32_t bits : unicode_ranges(p.glyphs)) os2.u32(bits);
  os2.tag("NONE");
  os2.u16((p.style.italic ? 0x01u : 0u) | (p.bold() ? 0x20u : 0u) |
          (!p.style.italic && !p.bold() ? 0x40u : 0u) | 0x80u);  // and: use the typo metrics
  os2.u16(p.ext.first_char);
  os2.u16(p.ext.last_char);
  os2.i16(p.geo.cap);
  os2.i16(p.geo.dec);
  os2.i16(p.line_gap);
  os2.u16(static_cast<uint32_t>(std::max(0, p.ext.all.y1)));
  os2.u16(static_cast<uint32_t>(std::max(0, -p.ext.all.y0)));
  // The code page the font was made for: cp437 is bit 63, Latin 1 (1252) bit 0.
  os2.u32(p.o.encoding == Encoding::Cp437 ? 0u : 1u);
  os2.u32(p.o.encoding == Encoding::Cp437 ? 1u << 31 : 0u);
  os2.i16(p.x_height);
  os2.i16(p.geo.cap);
  os2.u16(0);     // default character: .notdef
  os2.u16(0x20);  // break character: space
  os2.u16(0);     // no contextual features
  return os2;
}

// "Version 1.000" for revision 1.0, "Version 2.012" for 2.12.
std::string version_text(const fontfile::FHEADER& f) {
  const std::string minor = std::to_string(f.font_minor);
  return "Version " + std::to_string(f.font_major) + "." +
         std::string(3 - std::min<size_t>(3, minor.size()), '0') + minor;
}

// Windows names in UTF-16, grouped as font_names groups them.
std::vector<std::pair<uint16_t, std::u16string>> names_of(const Plan& p) {
  const std::string version = version_text(p.font.fields);
  const std::string full = p.family + " " + p.o.style;
  const std::string ps = postscript_name(p.family, p.o.style);
  auto u16 = [](const std::string& s) { return utf16_of(s).value_or(u""); };
  std::vector<std::pair<uint16_t, std::u16string>> names = {
      {1, u16(p.names.family)},
      {2, u16(p.names.subfamily)},
      {3, u16(ps + ";" + version.substr(8) + ";strokefont")},
      {4, u16(full)},
      {5, u16(version)},
      {6, u16(ps)},
  };
  if (const std::u16string text = u16(bytes_to_utf8(p.font.text_bytes())); !text.empty())
    names.emplace_back(10, text);
  if (p.names.typographic) {
    names.emplace_back(16, u16(p.family));
    names.emplace_back(17, u16(p.o.style));
  }
  return names;
}

// name's records give each string's length and its offset into the strings in 16 bits: all the
// names together must fit 65,535 bytes. Only the options can make them longer; the font's own
// names and text are short.
std::optional<Error> names_unfit(const std::vector<std::pair<uint16_t, std::u16string>>& names,
                                 const OutlineFontOptions& o, const std::string& family) {
  size_t bytes = 0;
  for (const auto& [id, text] : names) bytes += 2 * text.size();
  if (bytes <= 0xffff) return std::nullopt;
  const bool family_longer = family.size() >= o.style.size();
  return Error{"",
               "the names made of it (" +
                   std::to_string((family_longer ? family : o.style).size()) + " bytes) take " +
                   std::to_string(bytes) +
                   " bytes in UTF-16, more than the 65535 a TrueType name table holds",
               family_longer ? "family" : "style"};
}

Table hmtx_table(const std::vector<OutlineGlyph>& glyphs) {
  Table hmtx;
  for (const OutlineGlyph& g : glyphs) {
    hmtx.u16(static_cast<uint32_t>(g.advance));
    hmtx.i16(g.box.empty ? 0 : g.box.x0);
  }
  return hmtx;
}

Tables tables_of(const Plan& p) {
  Tables t;
  t.add("head", head_table(p));
  t.add("hhea", hhea_table(p));
  t.add("maxp", maxp_table(p));
  t.add("OS/2", os2_table(p));
  t.add("name", name_table(names_of(p)));
  t.add("cmap", cmap_table(p.glyphs));
  t.add("post", post_table(p.glyphs, p.geo.dec < 0 ? p.geo.dec / 2 : -p.thickness, p.thickness));
  t.add("hmtx", hmtx_table(p.glyphs));
  Table glyf, loca;
  glyph_tables(p.glyphs, glyf, loca);
  t.add("glyf", std::move(glyf));
  t.add("loca", std::move(loca));
  return t;
}

std::optional<Error> bad_options(const OutlineFontOptions& o, const std::string& family) {
  if (!(o.weight >= kMinOutlineWeight && o.weight <= kMaxOutlineWeight))
    return Error{"", std::to_string(o.weight) + " lies outside 0.01..64", "weight"};
  if (o.units_per_em < kMinUnitsPerEm || o.units_per_em > kMaxUnitsPerEm)
    return Error{"", std::to_string(o.units_per_em) + " lies outside 16..16384", "units_per_em"};
  if (!utf16_of(family)) return Error{"", "is not UTF-8", "family"};
  if (!utf16_of(o.style)) return Error{"", "is not UTF-8 text", "style"};
  return std::nullopt;
}

}  // namespace

Result<OutlineFont> outline_font(const fontfile::LoadedFont& font,
                                 const OutlineFontOptions& options) {
  OutlineFontOptions o = options;
  if (o.style.empty()) o.style = o.single_line ? "Single Line" : "Regular";
  const std::string family = family_of(font, o);
  if (const auto e = bad_options(o, family)) return *e;
  OutlineFont result;
  Plan p{font, o, geometry_of(font, o), {}, {}, style_class(o.style), family};
  p.names = font_names(family, o.style);
  if (const auto e = names_unfit(names_of(p), o, family)) return *e;
  auto glyphs = outline_glyphs(font, o, p.geo, result.warnings);
  if (!glyphs.ok()) return glyphs.error();
  p.glyphs = std::move(glyphs).value();
  p.ext = extents_of(p.glyphs);
  p.line_gap = scaled((p.geo.m.height() + 1) / 2, p.geo.scale);
  p.thickness = std::max<int32_t>(1, static_cast<int32_t>(std::lround(p.geo.pen_width)));
  p.x_height = scaled(x_height(font, p.geo.m), p.geo.scale);

  auto sfnt = pack(tables_of(p));
  if (!sfnt.ok()) return sfnt.error();
  if (o.container == OutlineContainer::Sfnt) {
    result.bytes = std::move(sfnt).value();
    return result;
  }
  auto woff2 = woff2_of(sfnt.value());
  if (!woff2.ok()) return woff2.error();
  result.bytes = std::move(woff2).value();
  return result;
}

}  // namespace formats
