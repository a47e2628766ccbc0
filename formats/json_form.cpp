/*
 * Carries a font between its loaded form and an editable JSON text, in both directions. On export
 * the strokes become short words such as "M0,21 L4,0", and a layout object records what the glyphs
 * alone do not tell: offsets, checksums, stray bytes and odd lengths. On the way back the text is
 * parsed and searched for repeated fields, then read into a FontDef in a fixed order, since
 * encoding needs the text, and offsets and derived fields need the glyphs. Input errors go through
 * fail with the path of the field and come back as the Error of a Result.
 */
#include "formats/json_form.h"

#include "formats/encoding.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <set>

#include "fontfile/grid.h"
#include "formats/json_value.h"
#include "formats/text.h"

namespace formats {

using fontfile::STROKE;

namespace {

// The per-character tables start after the prefix and the header and take 3 bytes for each
// character, hence the 3 * count added to this further down.
constexpr size_t kTablesPos = fontfile::kPrefixSize + fontfile::kHeaderSize;

// ---- font to JSON -------------------------------------------------------------------------

template <typename Byte, size_t N>
std::string name_text(const std::array<Byte, N>& name) {
  // Zero bytes at the end are padding and are dropped; name_value puts them back when it fills the
  // array. A zero inside the name stays.
  std::string bytes(name.begin(), name.end());
  while (!bytes.empty() && bytes.back() == 0) bytes.pop_back();
  return bytes_to_utf8(bytes);
}

std::string version_text(uint8_t major, uint8_t minor) {
  return std::to_string(major) + "." + std::to_string(minor);
}

std::string hex_text(const uint8_t* p, size_t n) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (size_t k = 0; k < n; ++k) {
    out += digits[p[k] >> 4];
    out += digits[p[k] & 15];
  }
  return out;
}

// FNV-1a over the definition's words: tells compile which glyphs are as the export left them.
std::string checksum(const std::vector<STROKE>& strokes) {
  uint32_t h = 2166136261u;
  for (const STROKE& s : strokes) {
    const uint16_t w = fontfile::encode(s.opcode, s.x, s.y);
    // Low byte first, whatever the machine's byte order, so the same strokes give the same digits
    // everywhere.
    for (const uint8_t b : {static_cast<uint8_t>(w & 0xff), static_cast<uint8_t>(w >> 8)})
      h = (h ^ b) * 16777619u;
  }
  char buf[16];
  // Leading zeros are kept, because read_offsets compares the texts and not the numbers.
  std::snprintf(buf, sizeof buf, "%08x", h);
  return buf;
}

// A flag of 0 or 1 is written as false or true; another value stays a number, so that it is not
// lost. read_header takes both.
Json flag_value(int8_t v) {
  if (v == 0 || v == 1) return Json(v == 1);
  return Json(int{v});
}

// Facts of the loaded file that the glyph list does not show. blank_widths, loose, prefix_tail and
// file_length appear when there is something to keep.
Json layout_json(const fontfile::LoadedFont& f) {
  Json layout = Json::object();
  layout["area_length"] = f.area.size();
  Json offsets = Json::object(), checksums = Json::object();
  for (const auto& g : f.glyphs) {
    offsets[code_name(g.code)] = g.offset;
    checksums[code_name(g.code)] = checksum(g.strokes);
  }
  layout["offsets"] = offsets;
  layout["checksums"] = checksums;
  // Widths of codes without a glyph, which have no entry in the glyph list to carry them.
  Json blank = Json::object();
  for (int c = f.range.first; c < f.range.last_chr; ++c)
    if (!f.glyph(c) && f.widths[static_cast<size_t>(c)] != 0)
      blank[code_name(c)] = f.widths[static_cast<size_t>(c)];
  if (!blank.empty()) layout["blank_widths"] = blank;

  Json loose = Json::array();
  for (const fontfile::AreaRun& run : fontfile::unreached_runs(f)) {
    // Zeros at both ends of an unreached run are trimmed: a run at 10 of 00 00 05 00 is written as
    // at 12, bytes "05", and a run of zeros not at all.
    size_t at = run.at, end = run.at + run.length;
    while (at < end && f.area[at] == 0) ++at;
    while (end > at && f.area[end - 1] == 0) --end;
    if (at < end) loose.push_back({{"at", at}, {"bytes", hex_text(f.area.data() + at, end - at)}});
  }
  if (!loose.empty()) layout["loose"] = loose;

  if (f.text_end && *f.text_end <= fontfile::kLastTextEnd) {
    // The tail begins after the text, one byte for its end mark and the FHEADER. If the prefix
    // ends before that, or holds just zeros from there on, nothing is written.
    const size_t tail = *f.text_end + 1 + fontfile::kFheaderSize;
    size_t end = f.prefix.size();
    while (end > tail && f.prefix[end - 1] == 0) --end;
    if (end > tail) layout["prefix_tail"] = hex_text(f.prefix.data() + tail, end - tail);
  }
  const size_t tables_end = kTablesPos + 3 * static_cast<size_t>(f.range.in_file);
  // Noted when the file stops before its tables are complete; derive_fields then keeps the given
  // font size instead of having it derived.
  if (f.file.size() < tables_end) layout["file_length"] = f.file.size();
  return layout;
}

}  // namespace

// Writes the words up to the end word. A plain 0,0,0 end word is left out because read_strokes
// adds it again; one with coordinates is written, as in "E5,3", since they would be lost
// otherwise.
std::string strokes_to_text(const std::vector<STROKE>& strokes) {
  // Indexed by opcode: 0 is E, 1 S, 2 M and 3 L, the same pairs as in the switch of read_strokes.
  static const char letters[] = "ESML";
  std::string out;
  for (const STROKE& s : strokes) {
    if (s.opcode == 0 && s.x == 0 && s.y == 0) break;
    if (!out.empty()) out += ' ';
    out += letters[s.opcode & 3];
    out += std::to_string(s.x) + "," + std::to_string(s.y);
    if (s.opcode == 0) break;
  }
  return out;
}

namespace {

Json prefix_json(const fontfile::LoadedFont& f) {
  const fontfile::FHEADER& p = f.fields;
  return {{"name", name_text(p.font_name)},
          {"header_size", p.header_size},
          {"font_size", p.font_size},
          {"revision", version_text(p.font_major, p.font_minor)},
          {"vrx", version_text(p.min_major, p.min_minor)}};
}

Json header_json(const fontfile::LoadedFont& f) {
  const fontfile::HEADER& h = f.header;
  return {{"signature", code_name(static_cast<uint8_t>(h.sig))},
          {"name", name_text(h.fntname)},
          {"scan", flag_value(h.scan_flag)},
          {"cap", h.org_to_cap},
          {"base", h.org_to_base},
          {"dec", h.org_to_dec},
          {"first", f.range.first},
          {"nchrs", h.nchrs},
          {"cdefs", static_cast<uint16_t>(h.cdefs)},
          {"mystery", h.mystery},
          {"unused", h.unused}};
}

}  // namespace

// The text, prefix and header records without glyphs or layout, on one line, as dump() is given no
// indent.
std::string export_records_json(const fontfile::LoadedFont& f) {
  Json j;
  j["text"] = bytes_to_utf8(f.text_bytes());
  j["prefix"] = prefix_json(f);
  j["header"] = header_json(f);
  return j.dump();
}

// Builds the form that read_form takes: a field added here must also join the known keys there, or
// the export would be refused for an unknown field.
Json font_to_json(const fontfile::LoadedFont& f) {
  Json j;
  j["skrib_font"] = kFormVersion;
  j["text"] = bytes_to_utf8(f.text_bytes());
  // The code page the text's "Encoding:" line names, as a field of its own for tools to read;
  // the line stays in the text, so that the form compiles back to the same bytes.
  if (const auto line = encoding_line(f.text_bytes())) j["encoding"] = bytes_to_utf8(line->name);
  j["prefix"] = prefix_json(f);
  j["header"] = header_json(f);
  Json glyphs = Json::array();
  for (const auto& g : f.glyphs)
    glyphs.push_back(
        {{"code", code_name(g.code)}, {"width", g.width}, {"strokes", strokes_to_text(g.strokes)}});
  j["glyphs"] = glyphs;
  j["layout"] = layout_json(f);
  return j;
}

// ---- text to strokes ----------------------------------------------------------------------

namespace {

// Reads words of a letter and X,Y; on false, `why` holds the reason. Spaces may stand between the
// parts and may be missing between words, so "M 0 , 21L4,0" reads as two strokes.
bool read_strokes(std::string_view text, std::vector<STROKE>& out, std::string& why) {
  out.clear();
  size_t k = 0;
  auto skip_spaces = [&] {
    while (k < text.size() && std::isspace(static_cast<unsigned char>(text[k]))) ++k;
  };
  // from_chars takes no leading spaces, so they are skipped first; it takes no plus sign either.
  auto number = [&](int& v) {
    skip_spaces();
    const auto [end, ec] = std::from_chars(text.data() + k, text.data() + text.size(), v);
    if (ec != std::errc()) return false;
    k = static_cast<size_t>(end - text.data());
    return true;
  };
  bool ended = false;
  for (skip_spaces(); k < text.size(); skip_spaces()) {
    const char letter = text[k];
    const size_t at = k++;
    int8_t op;
    switch (letter) {
      case 'E':
        op = 0;
        break;
      case 'S':
        op = 1;
        break;
      case 'M':
        op = 2;
        break;
      case 'L':
        op = 3;
        break;
      default: {
        // The whole character, which may take several bytes of UTF-8, and its place counted in
        // characters, as an editor shows it.
        const size_t n = std::max<size_t>(1, utf8_char_length(text.substr(at)));
        const auto column = std::count_if(text.begin(), text.begin() + static_cast<long>(at),
                                          [](char c) { return (c & 0xc0) != 0x80; });
        why = "unknown stroke letter '" + valid_utf8(text.substr(at, n)) + "' at character " +
              std::to_string(column + 1) + " (M, L, S or E)";
        return false;
      }
    }
    // Tested when another letter turns up, so spaces after the end word do no harm.
    if (ended) {
      why = "the end word \"E\" must be the last stroke";
      return false;
    }
    int x = 0, y = 0;
    bool comma = false;
    if (number(x)) {
      skip_spaces();
      comma = k < text.size() && text[k] == ',';
      if (comma) ++k;
    }
    if (!comma || !number(y)) {
      why = "stroke " + std::to_string(out.size() + 1) + " ('" + std::string(1, letter) +
            "' at character " + std::to_string(at + 1) + ") needs X,Y";
      return false;
    }
    // Checked before the casts to int16_t below, which would silently change a number too large
    // for them.
    for (const int v : {x, y})
      if (!fontfile::fits_grid(v)) {
        why = "stroke " + std::to_string(out.size() + 1) + ": coordinate " + std::to_string(v) +
              " lies outside " + fontfile::grid_range();
        return false;
      }
    out.push_back({op, static_cast<int16_t>(x), static_cast<int16_t>(y)});
    ended = op == 0;
  }
  // A text without E gets its end word here, so an empty text gives a list of one word.
  if (!ended) out.push_back({0, 0, 0});
  return true;
}

}  // namespace

// The error's place is left empty, as the text alone does not tell it; read_glyphs puts the path
// of the strokes there.
Result<std::vector<STROKE>> text_to_strokes(std::string_view text) {
  std::vector<STROKE> strokes;
  std::string why;
  if (!read_strokes(text, strokes, why)) return Error{"", why};
  return strokes;
}

// ---- JSON to font -------------------------------------------------------------------------

namespace {

// The form as read: keys in sorted maps, so that an object of many keys is read in n log n,
// not n squared as the ordered map of an export takes (no rule of the form depends on the order).
using Parsed = nlohmann::json;

// Pairs a place with a message. It does not return, so the readers below can use a value right
// after testing it.
[[noreturn]] void fail(const std::string& where, const std::string& message) {
  fail(Error{where, message});
}

std::string join(const std::string& path, const std::string& key) {
  return path.empty() ? key : path + "." + key;
}

// An object whose keys must all be known ones.
const Parsed& object_at(const Parsed& j, const std::string& path,
                        std::initializer_list<const char*> known) {
  if (!j.is_object()) fail(path, "must be an object");
  for (const auto& item : j.items()) {
    const std::string& key = item.key();
    if (std::none_of(known.begin(), known.end(), [&](const char* k) { return key == k; }))
      fail(join(path, key), "unknown field");
  }
  return j;
}

// An integer within lo..hi. A number with a fraction or exponent is refused, even 1.0, because the
// parser keeps it as floating point.
long long integer(const Parsed& j, const std::string& path, long long lo, long long hi) {
  if (!j.is_number_integer()) fail(path, "must be an integer");
  // A value above 2^62 is replaced by hi + 1 so that the range check refuses it. Converted
  // directly, 18446744073709551615 would become -1 and pass a range such as that of nchrs. hi
  // itself must stay below the largest long long.
  const bool huge = j.is_number_unsigned() && j.get<unsigned long long>() > 1ull << 62;
  const long long v = huge ? hi + 1 : j.get<long long>();
  // The value as the text gives it: one too large for a long long must not wrap in the message.
  if (v < lo || v > hi)
    fail(path, j.dump() + " lies outside " + std::to_string(lo) + ".." + std::to_string(hi));
  return v;
}

// Each character up to U+00FF becomes one byte, so the limits that callers set on the result count
// characters as well as bytes.
std::string bytes_string(const Parsed& j, const std::string& path) {
  if (!j.is_string()) fail(path, "must be a string");
  auto bytes = utf8_to_bytes(j.get<std::string>());
  if (!bytes) fail(path, "holds a character above U+00FF; each character stands for one byte");
  return *bytes;
}

// A code: a one-character string, "0xNN", or an integer.
int code_value(const Parsed& j, const std::string& path) {
  // An integer is the code itself, so 5 is code 5, while the string "5" is the character of code
  // 53.
  if (j.is_number_integer()) return static_cast<int>(integer(j, path, 0, 255));
  if (!j.is_string()) fail(path, "must be a one-character string, \"0xNN\" or an integer");
  const std::string s = j.get<std::string>();
  // Needs at least three characters, so that "0" and "x" remain characters of their own; "0x41"
  // gives 65.
  if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    unsigned v = 0;
    const auto [end, ec] = std::from_chars(s.data() + 2, s.data() + s.size(), v, 16);
    if (ec != std::errc() || end != s.data() + s.size())
      fail(path, "\"" + s + "\" is not a code (\"0xNN\" in hexadecimal)");
    if (v > 255) fail(path, s + " lies outside 0..255");
    return static_cast<int>(v);
  }
  const auto bytes = utf8_to_bytes(s);
  if (!bytes || bytes->size() != 1)
    fail(path, "\"" + s + "\" is not one character of code 0 to 255");
  // Goes through uint8_t because a plain char may be signed: byte 0xe9 must give 233 and not -23.
  return static_cast<int>(static_cast<uint8_t>((*bytes)[0]));
}

// Fills a fixed name field and zeroes the rest. A longer name is refused, not cut; one of exactly
// N bytes has no zero at its end.
template <size_t N, typename Byte>
void name_value(const Parsed& j, const std::string& path, std::array<Byte, N>& out) {
  const std::string s = bytes_string(j, path);
  if (s.size() > N) fail(path, "is longer than " + std::to_string(N) + " characters");
  out.fill(0);
  for (size_t k = 0; k < s.size(); ++k) out[k] = static_cast<Byte>(s[k]);
}

void version_value(const Parsed& j, const std::string& path, uint8_t& major, uint8_t& minor) {
  if (!j.is_string()) fail(path, "must be a string such as \"1.0\"");
  const std::string s = j.get<std::string>();
  // 256 marks a number as not read: from_chars leaves its target alone when it fails, so "1" and
  // "x.0" both end in the one range check below.
  unsigned a = 256, b = 256;
  const char* p = s.data();
  const char* end = s.data() + s.size();
  auto r1 = std::from_chars(p, end, a);
  if (r1.ec == std::errc() && r1.ptr < end && *r1.ptr == '.') {
    auto r2 = std::from_chars(r1.ptr + 1, end, b);
    if (r2.ec != std::errc() || r2.ptr != end) b = 256;
  }
  if (a > 255 || b > 255) fail(path, "\"" + s + "\" is not MAJOR.MINOR, each 0 to 255");
  major = static_cast<uint8_t>(a);
  minor = static_cast<uint8_t>(b);
}

// The limits of a glyph width serve for the header's signed byte fields too.
int8_t byte_value(const Parsed& j, const std::string& path) {
  return static_cast<int8_t>(integer(j, path, fontfile::kMinWidth, fontfile::kMaxWidth));
}

std::vector<uint8_t> hex_value(const Parsed& j, const std::string& path) {
  if (!j.is_string()) fail(path, "must be a string of hexadecimal digit pairs");
  const std::string s = j.get<std::string>();
  if (s.size() % 2 != 0) fail(path, "has an odd number of hexadecimal digits");
  std::vector<uint8_t> out;
  // The length is even by now, so k + 2 stays within the string.
  for (size_t k = 0; k < s.size(); k += 2) {
    unsigned v = 0;
    const auto [end, ec] = std::from_chars(s.data() + k, s.data() + k + 2, v, 16);
    if (ec != std::errc() || end != s.data() + k + 2)
      fail(path, "holds something other than hexadecimal digits");
    out.push_back(static_cast<uint8_t>(v));
  }
  return out;
}

struct Given {  // header fields the layout keeps or derives from
  // Empty when the form does not give the field, which derive_fields tells apart from a given 0.
  std::optional<long long> first, nchrs, cdefs, font_size;
};

// Absent fields leave what def already holds. font_size goes to `given`, because whether it is
// kept depends on the layout, which is read later.
void read_prefix(const Parsed& j, fontfile::FontDef& def, Given& given) {
  const std::string path = "prefix";
  object_at(j, path, {"name", "header_size", "font_size", "revision", "vrx"});
  fontfile::FHEADER& f = def.fields;
  if (j.contains("name")) name_value(j["name"], "prefix.name", f.font_name);
  if (j.contains("header_size"))
    f.header_size =
        static_cast<uint16_t>(integer(j["header_size"], "prefix.header_size", 0, 0xffff));
  if (j.contains("font_size"))
    given.font_size = integer(j["font_size"], "prefix.font_size", 0, 0xffff);
  if (j.contains("revision"))
    version_value(j["revision"], "prefix.revision", f.font_major, f.font_minor);
  if (j.contains("vrx")) version_value(j["vrx"], "prefix.vrx", f.min_major, f.min_minor);
}

// first, nchrs and cdefs go to `given` for derive_fields to settle; the other fields go straight
// into the header.
void read_header(const Parsed& j, fontfile::FontDef& def, Given& given) {
  object_at(j, "header",
            {"signature", "name", "scan", "cap", "base", "dec", "first", "nchrs", "cdefs",
             "mystery", "unused"});
  fontfile::HEADER& h = def.header;
  if (j.contains("signature"))
    h.sig =
        static_cast<int8_t>(static_cast<uint8_t>(code_value(j["signature"], "header.signature")));
  if (j.contains("name")) name_value(j["name"], "header.name", h.fntname);
  if (j.contains("scan")) {
    const Parsed& s = j["scan"];
    // The other side of flag_value: a boolean becomes 0 or 1, a number is taken as it is.
    h.scan_flag =
        s.is_boolean() ? static_cast<int8_t>(s.get<bool>()) : byte_value(s, "header.scan");
  }
  if (j.contains("cap")) h.org_to_cap = byte_value(j["cap"], "header.cap");
  if (j.contains("base")) h.org_to_base = byte_value(j["base"], "header.base");
  if (j.contains("dec")) h.org_to_dec = byte_value(j["dec"], "header.dec");
  if (j.contains("mystery")) h.mystery = byte_value(j["mystery"], "header.mystery");
  if (j.contains("unused")) h.unused = byte_value(j["unused"], "header.unused");
  if (j.contains("first")) given.first = integer(j["first"], "header.first", 0, 255);
  if (j.contains("nchrs")) given.nchrs = integer(j["nchrs"], "header.nchrs", -32768, 32767);
  // The range covers the field as signed and as unsigned 16 bits; the export writes it unsigned.
  if (j.contains("cdefs")) given.cdefs = integer(j["cdefs"], "header.cdefs", -32768, 0xffff);
}

// Reads in the form's order, so that errors name places in the form, and sorts at the end.
// derive_fields relies on the sorting when it takes the lowest and highest code from the ends of
// the list.
void read_glyphs(const Parsed& j, fontfile::FontDef& def) {
  if (!j.is_array()) fail("glyphs", "must be an array");
  std::map<int, std::string> seen;
  for (size_t k = 0; k < j.size(); ++k) {
    const std::string path = "glyphs[" + std::to_string(k) + "]";
    const Parsed& g = object_at(j[k], path, {"code", "width", "strokes"});
    if (!g.contains("code")) fail(path, "has no code");
    if (!g.contains("strokes")) fail(path, "has no strokes");
    fontfile::GlyphDef def_g;
    def_g.code = code_value(g["code"], path + ".code");
    // Keyed by the code's value and not its spelling: "A", "0x41" and 65 are the same glyph. The
    // path stored with it lets the message point at the earlier one.
    if (auto [it, fresh] = seen.emplace(def_g.code, path); !fresh)
      fail(path + ".code",
           "code " + code_name(def_g.code) + " is given twice, also at " + it->second);
    if (g.contains("width")) def_g.width = byte_value(g["width"], path + ".width");
    if (!g["strokes"].is_string()) fail(path + ".strokes", "must be a string");
    auto strokes = text_to_strokes(g["strokes"].get<std::string>());
    if (!strokes) fail(path + ".strokes", strokes.error().message);
    def_g.strokes = std::move(strokes).value();
    def.glyphs.push_back(std::move(def_g));
  }
  std::sort(def.glyphs.begin(), def.glyphs.end(),
            [](const auto& a, const auto& b) { return a.code < b.code; });
}

// Offsets and checksums are just tested for being objects here; read_offsets goes through them
// without such a test, so it must run after this.
void read_layout(const Parsed& j, fontfile::FontDef& def) {
  object_at(j, "layout",
            {"area_length", "offsets", "checksums", "blank_widths", "loose", "prefix_tail",
             "file_length"});
  if (j.contains("area_length"))
    def.area_length =
        static_cast<size_t>(integer(j["area_length"], "layout.area_length", 0, 0xffff));
  for (const char* key : {"offsets", "checksums"})
    if (j.contains(key) && !j[key].is_object())
      fail(std::string("layout.") + key, "must be an object");
  if (j.contains("file_length"))
    def.file_length =
        static_cast<size_t>(integer(j["file_length"], "layout.file_length", 0, 0xffff));
  if (j.contains("prefix_tail"))
    def.prefix_tail = hex_value(j["prefix_tail"], "layout.prefix_tail");
  if (j.contains("blank_widths")) {
    const Parsed& b = j["blank_widths"];
    if (!b.is_object()) fail("layout.blank_widths", "must be an object");
    for (const auto& [key, value] : b.items()) {
      const std::string path = "layout.blank_widths." + key;
      // The key is wrapped as a JSON string so that code_value reads it like a glyph's code; its
      // result, 0 to 255, is the index.
      def.blank_widths[static_cast<size_t>(code_value(Parsed(key), path))] =
          byte_value(value, path);
    }
  }
  if (j.contains("loose")) {
    const Parsed& l = j["loose"];
    if (!l.is_array()) fail("layout.loose", "must be an array");
    for (size_t k = 0; k < l.size(); ++k) {
      const std::string path = "layout.loose[" + std::to_string(k) + "]";
      object_at(l[k], path, {"at", "bytes"});
      if (!l[k].contains("at") || !l[k].contains("bytes")) fail(path, "needs \"at\" and \"bytes\"");
      fontfile::LooseBytes run;
      run.at = static_cast<size_t>(integer(l[k]["at"], path + ".at", 0, 0xffff));
      run.bytes = hex_value(l[k]["bytes"], path + ".bytes");
      def.loose.push_back(std::move(run));
    }
  }
}

// The offsets object is read once the glyphs are known, so that each offset finds its glyph.
void read_offsets(const Parsed& layout, fontfile::FontDef& def) {
  if (!layout.contains("offsets")) return;
  for (const auto& [key, value] : layout["offsets"].items()) {
    const std::string path = "layout.offsets." + key;
    const int code = code_value(Parsed(key), path);
    const auto offset = static_cast<uint16_t>(integer(value, path, 0, 0xffff));
    // An offset whose glyph has been taken out of the form finds no match and is dropped, though
    // its key and value are still checked.
    for (auto& g : def.glyphs)
      if (g.code == code) {
        g.offset = offset;
        // Holds until a checksum says otherwise: a glyph with an offset but no checksum stays
        // marked.
        g.unchanged = true;
      }
  }
  if (!layout.contains("checksums")) return;
  for (const auto& [key, value] : layout["checksums"].items()) {
    const std::string path = "layout.checksums." + key;
    const int code = code_value(Parsed(key), path);
    if (!value.is_string()) fail(path, "must be a string");
    // Strokes edited since the export give another checksum, which takes the mark away.
    for (auto& g : def.glyphs)
      if (g.code == code) g.unchanged = value.get<std::string>() == checksum(g.strokes);
  }
}

// A text with a 0x1a byte would end at that byte, and one above the limit would not fit the
// prefix, so both are refused instead of cut.
std::string text_value(const Parsed& j) {
  const std::string text = bytes_string(j, "text");
  if (text.find('\x1a') != std::string::npos)
    fail("text", "holds a 0x1a byte, which ends the prefix text");
  if (text.size() > fontfile::kLastTextEnd)
    fail("text", "is " + std::to_string(text.size()) + " bytes long; the prefix record holds " +
                     std::to_string(fontfile::kLastTextEnd) + " at most");
  return text;
}

// "encoding": a code page the text's Encoding line then names (added when the text has none),
// or the one it names already.
void read_encoding(const Parsed& j, fontfile::FontDef& def) {
  if (!j.is_string()) fail("encoding", "must be the name of a code page, such as \"cp1252\"");
  const std::string name = j.get<std::string>();
  const Result<Encoding> e = find_encoding(name);
  if (!e.ok()) fail("encoding", e.error().message);
  // Works on def.text, so the text must be in place before. The code pages are compared as
  // find_encoding returns them, not by spelling, and a line naming one it does not find counts as
  // a contradiction.
  if (const auto line = encoding_line(def.text)) {
    const Result<Encoding> in_text = find_encoding(line->name);
    if (!in_text.ok() || !(in_text.value() == e.value()))
      fail("encoding", "is \"" + valid_utf8(name) +
                           "\", but the text's line says Encoding: " + valid_utf8(line->name));
    return;
  }
  const std::string text = with_encoding_line(def.text, e.value(), fontfile::kLastTextEnd + 1);
  // def.text is replaced after this test, so the message can still give the length of the text
  // without the line.
  if (text.size() > fontfile::kLastTextEnd)
    fail("encoding", "its line does not fit in the prefix text beside the text's " +
                         std::to_string(def.text.size()) + " bytes");
  def.text = text;
}

// first, nchrs, cdefs and font_size: derived, or, with a layout, kept where the export had them.
void derive_fields(fontfile::FontDef& def, const Given& given, bool has_layout) {
  // The lowest code, as the glyphs are sorted. The given first decides here just for a font
  // without glyphs.
  int first =
      def.glyphs.empty() ? static_cast<int>(given.first.value_or(0)) : def.glyphs.front().code;
  // first is stored in a signed byte, which ends at 0x7f.
  if (first > 0x7f) {
    fail(def.glyphs.empty() ? "header.first" : "glyphs",
         "the first code is " + code_name(first) + "; the format needs it to be 0x7f or below");
  }
  int end = def.glyphs.empty() ? first : def.glyphs.back().code + 1;
  // With a layout the range may reach past the last glyph, so that blank codes after it stay:
  // glyphs 0x20 to 0x7e alone give end 127, while a given first of 32 and nchrs of 96 give 128.
  // 256 is one past the last code.
  if (has_layout && given.first && given.nchrs && *given.nchrs > 0)
    end =
        std::max<int>(end, static_cast<int>(std::min<long long>(*given.first + *given.nchrs, 256)));
  def.header.first = static_cast<int8_t>(first);
  def.header.nchrs = static_cast<int16_t>(end - first);
  // Without a layout, header_size is set over any value from the prefix object, and a given cdefs
  // or font_size is not used.
  if (!has_layout) {
    def.fields.header_size = static_cast<uint16_t>(fontfile::kPrefixSize);
    return;
  }
  // Compared with the end of the tables by the form's own nchrs. A cdefs that agrees can be
  // derived again; one that differs is kept as given.
  if (given.cdefs && given.nchrs &&
      *given.cdefs != static_cast<long long>(kTablesPos) + 3 * *given.nchrs) {
    def.keep_cdefs = true;
    def.header.cdefs = static_cast<int16_t>(static_cast<uint16_t>(*given.cdefs));
  }
  // The length of the file as exported, worked out from the form's own numbers and not from the
  // glyphs, which may have been edited since. A font_size equal to it can be derived afresh; a
  // different one is kept.
  const long long original_length = def.file_length ? static_cast<long long>(*def.file_length)
                                                    : static_cast<long long>(kTablesPos) +
                                                          3 * given.nchrs.value_or(0) +
                                                          static_cast<long long>(def.area_length);
  if (def.file_length || (given.font_size && *given.font_size != original_length)) {
    def.keep_font_size = true;
    def.fields.font_size = static_cast<uint16_t>(given.font_size.value_or(0));
  }
}

// The order of calls matters: read_encoding checks or extends the text, read_offsets looks up
// glyphs, and derive_fields comes last because it needs the glyphs, the given header fields and
// the layout.
fontfile::FontDef read_form(const Parsed& root) {
  if (!root.is_object())
    fail("top level", std::string("must be an object of fields such as \"glyphs\", not ") +
                          (root.is_array()    ? "an array"
                           : root.is_string() ? "a string"
                           : root.is_number() ? "a number"
                                              : root.dump()));
  object_at(root, "", {"skrib_font", "text", "encoding", "prefix", "header", "glyphs", "layout"});
  if (root.contains("skrib_font") && (!root["skrib_font"].is_number_integer() ||
                                      root["skrib_font"].get<long long>() != kFormVersion))
    fail("skrib_font", "must be 1, the version of the form this program reads");
  fontfile::FontDef def;
  Given given;
  // Stands when a form with a layout gives no header_size; without a layout derive_fields sets the
  // field.
  def.fields.header_size = 0x80;
  if (root.contains("text")) def.text = text_value(root["text"]);
  if (root.contains("encoding")) read_encoding(root["encoding"], def);
  if (root.contains("prefix")) read_prefix(root["prefix"], def, given);
  if (root.contains("header")) read_header(root["header"], def, given);
  if (!root.contains("glyphs")) fail("glyphs", "is missing");
  read_glyphs(root["glyphs"], def);
  const bool has_layout = root.contains("layout");
  if (has_layout) {
    read_layout(root["layout"], def);
    read_offsets(root["layout"], def);
  }
  derive_fields(def, given, has_layout);
  return def;
}

// Follows the parse to find a field given twice in one object, which the parser would take
// silently, the last copy winning: a form merged wrongly would lose what the first one held.
// An error, as an unknown field is. It names the field's place, as the form's other errors do.
class RepeatedFields {
 public:
  // Called by the parser for each event. It returns true throughout, so that nothing is dropped
  // from the parsed result.
  bool operator()(int /*depth*/, Parsed::parse_event_t event, Parsed& parsed) {
    using E = Parsed::parse_event_t;
    switch (event) {
      case E::object_start:
      case E::array_start:
        // Counted before the push, because the new object or array is itself an element of an
        // array around it.
        count_element();
        levels_.push_back({event == E::object_start, {}, {}, 0});
        break;
      case E::object_end:
      case E::array_end:
        if (!levels_.empty()) levels_.pop_back();
        break;
      case E::key:
        if (!levels_.empty()) {
          Level& top = levels_.back();
          top.key = parsed.get<std::string>();
          // insert reports a key already in the set. top.key is stored before this because path()
          // reads it, and the first repeat found is the one kept.
          if (!top.keys.insert(top.key).second && !repeated_) repeated_ = path();
        }
        break;
      case E::value:
        count_element();
        break;
    }
    return true;
  }
  // The first field given twice, as "glyphs[3].width", or nothing.
  const std::optional<std::string>& repeated() const { return repeated_; }

 private:
  // One open object or array. Closed ones are popped, so the stack is the way from the top level
  // to the place being parsed.
  struct Level {
    bool object;
    std::set<std::string> keys;  // an object's, so far
    std::string key;             // an object's latest key
    size_t elements;             // an array's, so far
  };
  // Does nothing inside an object or at the top level, where no index is needed.
  void count_element() {
    if (!levels_.empty() && !levels_.back().object) ++levels_.back().elements;
  }
  // Elements are counted from 1 and shown from 0: an object with key glyphs, an array at its 4th
  // element and an object with key width give "glyphs[3].width".
  std::string path() const {
    std::string p;
    for (const Level& l : levels_)
      p = l.object ? join(p, l.key) : p + "[" + std::to_string(l.elements - 1) + "]";
    return p;
  }
  std::vector<Level> levels_;
  std::optional<std::string> repeated_;
};

}  // namespace

std::string export_json(const fontfile::LoadedFont& font) {
  return font_to_json(font).dump(2) + "\n";
}

Result<fontfile::FontDef> json_to_font(std::string_view text) {
  Parsed root;
  RepeatedFields repeated;
  try {
    // Passed by std::ref because the parser holds its callback by value: a copy would collect the
    // repeats and leave this object empty.
    root = Parsed::parse(text.begin(), text.end(), std::ref(repeated));
  } catch (const Parsed::parse_error& e) {
    // The message names the byte; the position is given as a line and column instead.
    std::string what = e.what();
    if (const size_t p = what.find("syntax error"); p != std::string::npos) what = what.substr(p);
    // e.byte counts from 1 and the index from 0; the test keeps a byte of 0 from wrapping around.
    const size_t at = e.byte > 0 ? e.byte - 1 : 0;
    // The parser quotes what it last read, which may be a byte that is not UTF-8.
    return Error{line_and_column(text, at), valid_utf8(what)};
  } catch (const Parsed::exception& e) {
    // A number too large for any type, say: the parser names the text but not its place.
    std::string what = e.what();
    if (const size_t p = what.find("] "); p != std::string::npos) what = what.substr(p + 2);
    return Error{"JSON text", valid_utf8(what)};
  }
  // Asked before read_form, because root holds just the last copy of a repeated field and the
  // repeat can no longer be seen there.
  if (repeated.repeated())
    return Error{valid_utf8(*repeated.repeated()), "is given twice; a field is given once"};
  return caught([&] { return read_form(root); });
}

// From the form's text to the bytes of a font file. Errors of json_to_font keep their place; those
// of write_font are put under "glyphs" with their own text.
Result<std::vector<uint8_t>> compile_json(std::string_view text) {
  auto def = json_to_font(text);
  if (!def.ok()) return def.error();
  auto written = fontfile::write_font(def.value());
  if (!written.ok()) return Error{"glyphs", written.error().text()};
  return std::move(written->bytes);
}

// One line of JSON. dump() throws on a string that is not UTF-8, so a message that quotes raw
// input must go through valid_utf8 before it gets here.
std::string error_json(const Error& error) {
  return Json{{"where", error.where}, {"message", error.message}}.dump() + "\n";
}

}  // namespace formats
