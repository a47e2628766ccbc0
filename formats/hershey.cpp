#include "formats/hershey.h"

#include <algorithm>
#include <cctype>
#include <sstream>

#include "fontfile/lines.h"
#include "formats/text.h"

namespace formats {

namespace {

constexpr int kFirstCode = 0x20;
constexpr int kHersheyBase = 9;  // y of the Hershey base line; y grows downward

struct HersheyGlyph {
  int number = 0;  // as the record gives it
  int line = 0;    // where the record begins
  std::string body;
};

struct ImportError {
  std::string message;
};

std::vector<HersheyGlyph> read_records(const std::string& text) {
  std::vector<HersheyGlyph> out;
  std::istringstream in(text);
  std::string line;
  int line_no = 0;
  while (std::getline(in, line)) {
    ++line_no;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.find_first_not_of(' ') == std::string::npos) continue;
    HersheyGlyph g;
    g.line = line_no;
    if (line.size() < 8)
      throw ImportError{"line " + std::to_string(line_no) + ": a record is too short"};
    int count = 0;
    try {
      g.number = std::stoi(line.substr(0, 5));
      count = std::stoi(line.substr(5, 3));
    } catch (const std::exception&) {
      throw ImportError{"line " + std::to_string(line_no) +
                        ": no glyph number and vertex count in columns 1 to 8"};
    }
    g.body = line.substr(8);
    const auto want = static_cast<size_t>(2 * count);
    while (g.body.size() < want && std::getline(in, line)) {
      ++line_no;
      if (!line.empty() && line.back() == '\r') line.pop_back();
      g.body += line;
    }
    if (count < 1 || g.body.size() < want)
      throw ImportError{"line " + std::to_string(g.line) + ": glyph " + std::to_string(g.number) +
                        " has fewer vertices than its count of " + std::to_string(count)};
    g.body.resize(want);
    out.push_back(std::move(g));
  }
  return out;
}

std::string record_name(const HersheyGlyph& h, int code) {
  return "glyph " + std::to_string(h.number) + " (line " + std::to_string(h.line) + ", code " +
         code_name(code) + ")";
}

fontfile::GlyphDef convert(const HersheyGlyph& h, int code) {
  fontfile::GlyphDef g;
  g.code = code;
  const int left = h.body[0] - 'R';
  const int right = h.body[1] - 'R';
  if (right - left < -128 || right - left > 127)
    throw ImportError{record_name(h, code) + ": width " + std::to_string(right - left) +
                      " lies outside -128..127"};
  g.width = static_cast<int8_t>(right - left);
  bool pen_up = true;
  for (size_t k = 2; k + 1 < h.body.size(); k += 2) {
    if (h.body[k] == ' ' && h.body[k + 1] == 'R') {
      pen_up = true;
      continue;
    }
    const int x = h.body[k] - 'R' - left;
    const int y = kHersheyBase - (h.body[k + 1] - 'R');
    if (x < -64 || x > 63 || y < -64 || y > 63)
      throw ImportError{record_name(h, code) + ": point " + std::to_string(x) + "," +
                        std::to_string(y) + " lies outside -64..63"};
    g.strokes.push_back(
        {static_cast<int8_t>(pen_up ? 2 : 3), static_cast<int16_t>(x), static_cast<int16_t>(y)});
    pen_up = false;
  }
  g.strokes.push_back({0, 0, 0});
  return g;
}

struct Extent {
  bool any = false;
  int lo = 0, hi = 0;
};

Extent extent(const fontfile::GlyphDef& g) {
  Extent e;
  for (const auto& line : fontfile::glyph_lines(g.strokes))
    for (const auto& p : line) {
      e.lo = e.any ? std::min(e.lo, p.y) : p.y;
      e.hi = e.any ? std::max(e.hi, p.y) : p.y;
      e.any = true;
    }
  return e;
}

int median(std::vector<int> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// cap: the median of the capitals' highest points; base: the median of their lowest points;
// dec: the lowest point of the small letters. Without such letters, all glyphs count.
void measure(const std::vector<fontfile::GlyphDef>& glyphs, fontfile::HEADER& h) {
  std::vector<int> tops, bottoms, all_tops, all_bottoms, small_bottoms;
  for (const auto& g : glyphs) {
    const Extent e = extent(g);
    if (!e.any) continue;
    all_tops.push_back(e.hi);
    all_bottoms.push_back(e.lo);
    if (g.code >= 'A' && g.code <= 'Z') {
      tops.push_back(e.hi);
      bottoms.push_back(e.lo);
    }
    if (g.code >= 'a' && g.code <= 'z') small_bottoms.push_back(e.lo);
  }
  if (all_tops.empty()) return;
  if (tops.empty()) {
    tops = all_tops;
    bottoms = {0};
  }
  if (small_bottoms.empty()) small_bottoms = all_bottoms;
  h.org_to_cap = static_cast<int8_t>(median(tops));
  h.org_to_base = static_cast<int8_t>(median(bottoms));
  h.org_to_dec = static_cast<int8_t>(*std::min_element(small_bottoms.begin(), small_bottoms.end()));
}

fontfile::FontDef hershey_font(const std::string& text, const std::string& base) {
  const std::vector<HersheyGlyph> records = read_records(text);
  if (records.empty()) throw ImportError{"no glyph records"};
  std::vector<fontfile::GlyphDef> glyphs;
  for (size_t k = 0; k < records.size(); ++k) {
    const int code = kFirstCode + static_cast<int>(k);
    if (code > 0xff)
      throw ImportError{"glyph " + std::to_string(records[k].number) + " (line " +
                        std::to_string(records[k].line) + ") would be code " +
                        std::to_string(code) + ", past 0xff: the file has " +
                        std::to_string(records.size()) + " glyphs, a font holds 224 from 0x20"};
    glyphs.push_back(convert(records[k], code));
  }
  fontfile::FontDef def = font_of_glyphs(std::move(glyphs));
  std::string name;
  for (const char c : base)
    if (std::isalpha(static_cast<unsigned char>(c)) && name.size() < 4)
      name += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  def.text = ("Hershey glyphs from " + base).substr(0, fontfile::kLastTextEnd);
  std::replace(def.text.begin(), def.text.end(), '\x1a', '?');
  set_font_names(def, name);
  def.fields.font_major = 1;
  def.fields.min_major = 1;
  def.header.sig = '+';
  measure(def.glyphs, def.header);
  return def;
}

}  // namespace

Result<fontfile::FontDef> import_hershey(std::string_view text, const std::string& source_name) {
  try {
    return hershey_font(std::string(text), source_name);
  } catch (const ImportError& e) {
    return Error{"", e.message};
  }
}

}  // namespace formats
