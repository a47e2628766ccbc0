/*
 * Turns the text of a Hershey glyph file into a font definition. The text is cut into lines, the
 * lines are gathered into records by their vertex counts, and each record becomes one glyph whose
 * code follows from its place in the file. Names, prefix text, revision and measured heights are
 * filled in once the glyphs are known. A problem on the way goes through fail with the line or
 * glyph it concerns, and import_hershey hands it back as the Error of its Result.
 */
#include "formats/hershey.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <optional>

#include "fontfile/grid.h"
#include "fontfile/lines.h"
#include "formats/glyph_import.h"
#include "formats/heights.h"
#include "formats/text.h"

namespace formats {

namespace {

constexpr int kFirstCode = 0x20;
constexpr int kHersheyBase = 9;  // y of the Hershey base line; y grows downward

struct HersheyGlyph {
  int number = 0;  // as the record gives it
  int line = 0;    // where the record begins
  // What follows column 8, continuation lines joined on. Once read_records accepts the record it
  // holds exactly two characters per vertex, margins first, so convert indexes it without a check.
  std::string body;
};

// A number of a record's columns: spaces, a sign and digits, what follows them not read.
std::optional<int> column_number(const std::string& field) {
  char* end = nullptr;
  // strtol sets errno on overflow but does not clear it on success, so an old ERANGE would refuse
  // a good number.
  errno = 0;
  const long v = std::strtol(field.c_str(), &end, 10);
  if (end == field.c_str() || errno == ERANGE || v < INT_MIN || v > INT_MAX) return std::nullopt;
  return static_cast<int>(v);
}

// The file's lines, whichever of LF, CRLF or CR ends them.
std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  for (size_t k = 0; k < text.size(); ++k) {
    const char c = text[k];
    if (c == '\n' || c == '\r') {
      lines.push_back(std::move(line));
      line.clear();
      // Steps over the LF of a CRLF pair, which would otherwise add an empty line and shift the
      // line numbers in errors.
      if (c == '\r' && k + 1 < text.size() && text[k + 1] == '\n') ++k;
    } else {
      line += c;
    }
  }
  if (!line.empty()) lines.push_back(std::move(line));
  return lines;
}

std::vector<HersheyGlyph> read_records(const std::string& text) {
  std::vector<HersheyGlyph> out;
  const std::vector<std::string> lines = split_lines(text);
  for (size_t next = 0; next < lines.size();) {
    const int line_no = static_cast<int>(next) + 1;
    const std::string& line = lines[next++];
    // Blank lines are skipped where a record could begin; inside a record their spaces count as
    // body characters.
    if (line.find_first_not_of(' ') == std::string::npos) continue;
    HersheyGlyph g;
    g.line = line_no;
    if (line.size() < 8) fail(Error{"line " + std::to_string(line_no), "a record is too short"});
    const std::optional<int> number = column_number(line.substr(0, 5));
    const std::optional<int> count_read = column_number(line.substr(5, 3));
    if (!number || !count_read)
      fail(Error{"line " + std::to_string(line_no),
                 "no glyph number and vertex count in columns 1 to 8"});
    g.number = *number;
    const int count = *count_read;
    g.body = line.substr(8);
    // Two characters per vertex: a count of 9 wants 18. A negative count is taken as 0, since as a
    // size_t it would be huge and swallow the remaining lines before the check below refuses it.
    const auto want = static_cast<size_t>(2 * std::max(count, 0));
    while (g.body.size() < want && next < lines.size()) g.body += lines[next++];
    if (count < 1 || g.body.size() < want)
      fail(Error{"line " + std::to_string(g.line), "glyph " + std::to_string(g.number) +
                                                       " has fewer vertices than its count of " +
                                                       std::to_string(count)});
    // `next` has moved past the lines taken, so it is now the 1-based number of the record's last
    // line.
    if (g.body.size() > want)
      fail(Error{"line " + std::to_string(next),
                 "glyph " + std::to_string(g.number) +
                     (static_cast<int>(next) == g.line
                          ? std::string()
                          : " (begun on line " + std::to_string(g.line) + ")") +
                     " has " + std::to_string(g.body.size() - want) +
                     " characters more than its count of " + std::to_string(count) +
                     " vertices takes"});
    out.push_back(std::move(g));
  }
  return out;
}

std::string record_name(const HersheyGlyph& h, int code) {
  return "glyph " + std::to_string(h.number) + " (line " + std::to_string(h.line) + ", code " +
         code_name(code) + ")";
}

// The margins give the width and the x origin: with 'M' and 'W', left is -5, right is 5 and the
// width 10, and a vertex letter 'R' lands on x = 0 - (-5) = 5.
fontfile::GlyphDef convert(const HersheyGlyph& h, int code) {
  fontfile::GlyphDef g;
  g.code = code;
  const int left = h.body[0] - 'R';
  const int right = h.body[1] - 'R';
  if (!fontfile::fits_width(right - left))
    fail(Error{record_name(h, code), "width " + std::to_string(right - left) + " lies outside " +
                                         fontfile::width_range()});
  g.width = static_cast<int8_t>(right - left);
  // The first point after the margins or after a pen lift is a move (2), the points that follow
  // are lines (3).
  bool pen_up = true;
  for (size_t k = 2; k + 1 < h.body.size(); k += 2) {
    if (h.body[k] == ' ' && h.body[k + 1] == 'R') {
      pen_up = true;
      continue;
    }
    const int x = h.body[k] - 'R' - left;
    // Turns y to grow upward: '[' lies 9 past 'R' and gives 9 - 9 = 0, 'F' lies 12 before it and
    // gives 21.
    const int y = kHersheyBase - (h.body[k + 1] - 'R');
    if (!fontfile::fits_grid(x, y))
      fail(Error{record_name(h, code), "point " + std::to_string(x) + "," + std::to_string(y) +
                                           " lies outside " + fontfile::grid_range()});
    g.strokes.push_back(
        {static_cast<int8_t>(pen_up ? 2 : 3), static_cast<int16_t>(x), static_cast<int16_t>(y)});
    pen_up = false;
  }
  // The end word; a record of margins alone becomes a glyph with a width and just this word.
  g.strokes.push_back({0, 0, 0});
  return g;
}

// cap, base and dec measured on the drawn lines (see formats/heights.h); without capitals, the
// median top of every glyph is the cap line and 0 the base line.
void measure(const std::vector<fontfile::GlyphDef>& glyphs, fontfile::HEADER& h) {
  const std::vector<GlyphReach> reach = glyph_reaches(glyphs);
  if (reach.empty()) return;
  const Heights m = measure_heights(reach);
  h.org_to_cap = static_cast<int8_t>(m.cap.value_or(m.all_top));
  h.org_to_base = static_cast<int8_t>(m.base);
  h.org_to_dec = static_cast<int8_t>(m.dec);
}

fontfile::FontDef hershey_font(const std::string& text, const std::string& base) {
  const std::vector<HersheyGlyph> records = read_records(text);
  if (records.empty()) fail(Error{"", "no glyph records"});
  std::vector<fontfile::GlyphDef> glyphs;
  for (size_t k = 0; k < records.size(); ++k) {
    const int code = kFirstCode + static_cast<int>(k);
    if (code > 0xff)
      fail(Error{"", "glyph " + std::to_string(records[k].number) + " (line " +
                         std::to_string(records[k].line) + ") would be code " +
                         std::to_string(code) + ", past 0xff: the file has " +
                         std::to_string(records.size()) + " glyphs, a font holds 224 from 0x20"});
    glyphs.push_back(convert(records[k], code));
  }
  fontfile::FontDef def = font_of_glyphs(std::move(glyphs));
  std::string name;
  // Up to four letters of the file name in capitals, other characters skipped: "rowmans-2" gives
  // "ROWM".
  for (const char c : base)
    if (std::isalpha(static_cast<unsigned char>(c)) && name.size() < 4)
      name += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  def.text = import_text("Hershey glyphs", "", base).substr(0, fontfile::kLastTextEnd);
  // A 0x1a byte ends the prefix text, so one inside it would cut the text short.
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
  return caught([&] { return hershey_font(std::string(text), source_name); });
}

}  // namespace formats
