/*
 * Turns pen-down runs, in millimetres, into the text of a plot file: SVG, G-code, HPGL or DXF.
 * Each format's writer appends to the text of an Out, which either keeps the whole file or hands
 * pieces of it to a sink between runs. The public functions at the end come in pairs that differ
 * only in passing a null or a real sink. Runs are written in the order and direction they are
 * given, so any reordering has to happen before. Lengths are printed by append_mm, to a
 * thousandth, except HPGL's coordinates, which are whole plotter units.
 */
#include "draw/plot_output.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <tuple>
#include <utility>
#include <vector>

#include "fontfile/utf8.h"
#include "formats/text.h"

namespace draw {

// Appends the number with up to three decimals and no trailing zeros: 12.05 gives 12050
// thousandths, so "12", then the remainder 50 as the digits "050", cut to "05". The number must be
// finite and its thousandths must fit a long long, or llround's result is unspecified.
void append_mm(std::string& out, double mm) {
  // Thousandths as a whole number: exact to print, and far faster than a decimal conversion.
  const long long thousandths = std::llround(mm * 1000);
  // The sign comes from the rounded value, so -0.0004 prints "0" and not "-0". It is written apart
  // from the whole part, which for -0.5 is 0 and could not carry it.
  if (thousandths < 0) out += '-';
  // Negated as unsigned, which is defined even for the lowest long long.
  const unsigned long long v = thousandths < 0 ? 0ULL - static_cast<unsigned long long>(thousandths)
                                               : static_cast<unsigned long long>(thousandths);
  char buf[32];
  const auto r = std::to_chars(buf, buf + sizeof buf, v / 1000);
  out.append(buf, r.ptr);
  unsigned frac = static_cast<unsigned>(v % 1000);
  if (frac == 0) return;
  char digits[4] = {static_cast<char>('0' + frac / 100), static_cast<char>('0' + frac / 10 % 10),
                    static_cast<char>('0' + frac % 10), 0};
  // frac is not zero here, so the loop stops at some digit before n reaches 0.
  size_t n = 3;
  while (digits[n - 1] == '0') --n;
  out += '.';
  out.append(digits, n);
}

std::string format_mm(double mm) {
  std::string s;
  append_mm(s, mm);
  return s;
}

// Makes a text fit one line: control characters become spaces, and what passes `limit` characters
// is cut. The limit counts characters, not bytes, and the "..." comes on top of it: with a limit
// of 3, "abcd" gives "abc..." while "abc" stays whole.
std::string one_line(std::string_view text, size_t limit) {
  const std::string valid = formats::valid_utf8(text);
  std::string out;
  size_t chars = 0;
  for (std::string_view rest = valid; !rest.empty();) {
    // Valid UTF-8 throughout: every position starts a character.
    const fontfile::Utf8Char c = *fontfile::decode_utf8(rest);
    if (chars++ == limit) return out + "...";
    if (c.cp == '\r' && rest.size() > 1 && rest[1] == '\n') {
      rest.remove_prefix(1);  // CR LF: one line end, one space
      // Takes back the count made for the CR, since the LF is counted in the next round as the
      // pair's one space.
      --chars;
      continue;
    }
    if (c.cp < 0x20 || c.cp == 0x7f) {
      out += ' ';
    } else {
      out.append(rest.substr(0, c.length));
    }
    rest.remove_prefix(c.length);
  }
  return out;
}

namespace {

// Going byte by byte is enough: in UTF-8 the bytes of a longer character are all 0x80 or above, so
// none can be mistaken for one of these four. Single quotes pass unchanged, so the result suits
// element text and double-quoted attributes only.
void append_xml(std::string& out, std::string_view text) {
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
}

// A comment's text for any controller: printable ASCII only, so that no parser trips on it.
// Each other character, and each byte that starts none, is one '?'.
std::string ascii(std::string_view text) {
  std::string out;
  while (!text.empty()) {
    const auto c = fontfile::decode_utf8(text);
    // A line end becomes '?' too, which keeps a comment on its one line: text after a break would
    // be read as a command.
    out += c && c->cp >= 0x20 && c->cp < 0x7f ? static_cast<char>(c->cp) : '?';
    // Where nothing decodes, one byte is dropped, so the loop always moves on.
    text.remove_prefix(c ? c->length : 1);
  }
  return out;
}

// What a writer appends to: the whole file, or a piece that goes to the sink once it is large.
class Out {
 public:
  // With a sink the buffer has room for a piece and a quarter, 81920 bytes, so that the run that
  // crosses the mark can overshoot by 16384 without a reallocation. Without one, `whole` is the
  // writer's estimate of the file; a wrong guess costs time or memory, not correctness.
  explicit Out(const Sink* sink, size_t whole) : sink_(sink) {
    text.reserve(sink ? kPiece + kPiece / 4 : whole);
  }
  // Called between runs, so that a piece holds whole commands.
  void spill() {
    if (sink_ && text.size() >= kPiece) {
      (*sink_)(text);
      // The same buffer takes the next piece, so a view of it that a sink was given holds only
      // during the call.
      text.clear();
    }
  }
  // Ends the writing, once and after the last append. Without a sink the whole text is moved out;
  // with one the remainder goes to it and the result is empty.
  std::string finish() {
    if (!sink_) return std::move(text);
    if (!text.empty()) (*sink_)(text);
    return {};
  }
  std::string text;

 private:
  // A threshold and not a maximum: the size is looked at only between runs, so one long run can
  // make a much larger piece.
  static constexpr size_t kPiece = size_t{1} << 16;
  // Borrowed, and null when the whole file is to be returned.
  const Sink* sink_;
};

// SVG's y axis points down and the runs' points up, so y is subtracted from the origin: with
// origin.y at 50, a point at y = 10 is written at 40.
std::string write_svg(const Runs& runs, const SvgPlot& svg, const Sink* sink) {
  Out o(sink, 256 + runs.size() * 24 + runs.points().size() * 16);
  std::string& out = o.text;
  out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  out += "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"";
  append_mm(out, svg.width);
  out += "mm\" height=\"";
  append_mm(out, svg.height);
  // The viewBox repeats the width and height given in mm, so one user unit is 1 mm and coordinates
  // and pen width need no scaling.
  out += "mm\" viewBox=\"0 0 ";
  append_mm(out, svg.width);
  out += ' ';
  append_mm(out, svg.height);
  out += "\">\n<title>";
  append_xml(out, svg.title);
  out += "</title>\n<g fill=\"none\" stroke=\"black\" stroke-width=\"";
  append_mm(out, svg.pen_width);
  out += "\" stroke-linecap=\"round\" stroke-linejoin=\"round\">\n";
  for (size_t k = 0; k < runs.size(); ++k) {
    out += "<path d=\"";
    const auto run = runs.run(k);
    for (size_t p = 0; p < run.size(); ++p) {
      // Pairs after an L are further line ends without a letter of their own: three points give
      // "M0 0L10 0 10 5".
      out += p == 0 ? "M" : p == 1 ? "L" : " ";
      append_mm(out, svg.origin.x + run[p].x);
      out += ' ';
      append_mm(out, svg.origin.y - run[p].y);
    }
    // A path with a move alone paints nothing. A line of no length does, through the round caps
    // set on the group, and a run of two equal points comes out of the loop above as the same
    // path.
    if (run.size() == 1) {  // a lone point: drawn as a dot
      out += "L";
      append_mm(out, svg.origin.x + run[0].x);
      out += ' ';
      append_mm(out, svg.origin.y - run[0].y);
    }
    out += "\"/>\n";
    o.spill();
  }
  out += "</g>\n</svg>\n";
  return o.finish();
}

// Each line of a command text: a line end, or the two characters \n as the command line
// writes one, starts another; empty lines are left out.
std::vector<std::string_view> command_lines(std::string_view text) {
  // The lines are views into `text`, which has to outlive them.
  std::vector<std::string_view> lines;
  size_t from = 0;
  // Runs one step past the end, so that a last line without a line end is stored by the same code.
  for (size_t k = 0; k <= text.size(); ++k) {
    const bool escaped = k + 1 < text.size() && text[k] == '\\' && text[k + 1] == 'n';
    if (k < text.size() && text[k] != '\n' && !escaped) continue;
    if (k > from) lines.push_back(text.substr(from, k - from));
    from = k + (escaped ? 2 : 1);
    // Steps over the 'n' as well. In M5\nG0 the backslash is at 2: "M5" is stored, the next line
    // starts at 4, and k goes on from there.
    if (escaped) ++k;
  }
  return lines;
}

// A length's or feed's word: an axis (X Y Z), an arc's centre or radius (I J K R), a feed (F).
// Every other word (G, M, S, P, ...) is a code, a power or a time and no unit changes it.
bool is_length_word(char c) {
  const char u = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  return u == 'X' || u == 'Y' || u == 'Z' || u == 'I' || u == 'J' || u == 'K' || u == 'R' ||
         u == 'F';
}

// A command line with its lengths and feeds, given in mm, divided by `unit` mm: a pen's
// "G1 Z-0.5 F300" under G20 is "G1 Z-0.02 F11.811", not a plunge of half an inch at 300 in/min.
// Comments, in parentheses or after ';', and GRBL's $ settings are written as they are.
std::string in_unit(std::string_view line, double unit) {
  // In millimetres nothing is parsed, so the line comes out exactly as it was given.
  if (unit == 1 || line.starts_with('$')) return std::string(line);
  std::string out;
  int depth = 0;
  for (size_t k = 0; k < line.size(); ++k) {
    const char c = line[k];
    if (c == ';') return out.append(line.substr(k));
    // A ')' without its '(' leaves the depth at 0, so the words after it are still converted.
    depth += c == '(' ? 1 : c == ')' && depth > 0 ? -1 : 0;
    out += c;
    if (depth > 0 || !is_length_word(c)) continue;
    size_t from = k + 1;
    while (from < line.size() && line[from] == ' ') ++from;
    // from_chars takes a minus but no plus, so a plus is stepped over and not written: under
    // inches "X+25.4" becomes "X1".
    const char* begin = line.data() + from + (from < line.size() && line[from] == '+' ? 1 : 0);
    double v = 0;
    const auto r = std::from_chars(begin, line.data() + line.size(), v);
    // No usable number follows. Only the letter has been written so far, and the loop copies what
    // comes after it as it stands.
    if (r.ec != std::errc() || !std::isfinite(v)) continue;
    append_mm(out, v / unit);
    // Left on the number's last character, as the loop's own step moves past it. Spaces between
    // letter and number are dropped on the way.
    k = static_cast<size_t>(r.ptr - line.data()) - 1;
  }
  return out;
}

std::string write_gcode(const Runs& runs, const GcodePlot& g, const Sink* sink) {
  Out o(sink, 256 + runs.size() * 48 + runs.points().size() * 30);
  std::string& out = o.text;
  for (const std::string& c : g.comments) out += "; " + ascii(c) + "\n";
  // Unit and absolute positioning are set before the preamble. Every move below relies on both, so
  // the preamble and the pen commands must not leave another mode in force.
  out += g.inch ? "G20\nG90\n" : "G21\nG90\n";
  const double unit = g.inch ? 25.4 : 1;
  // Each command's lines in the file's unit, once: the pen's are written at every run.
  auto commands = [unit](std::string_view text) {
    std::vector<std::string> out;
    for (const std::string_view line : command_lines(text)) out.push_back(in_unit(line, unit));
    return out;
  };
  const auto pen_up = commands(g.pen_up), pen_down = commands(g.pen_down);
  // The dwell is a time, so it is not divided by the unit. It is written after the commands even
  // when there are none.
  auto lines = [&](const std::vector<std::string>& commands, bool dwell) {
    for (const std::string& c : commands) {
      out += c;
      out += '\n';
    }
    if (dwell && g.dwell > 0) {
      out += g.dwell_word;
      append_mm(out, g.dwell);
      out += '\n';
    }
  };
  // Travel is a rapid G0 unless a travel feed is set. Each G1 carries its own F because a feed
  // stays in force until the next one, and the travel feed would otherwise carry over into the
  // drawing.
  auto move = [&](bool draw, Vec2 p) {
    const bool fed = draw || g.travel_feed > 0;
    out += fed ? "G1 X" : "G0 X";
    append_mm(out, (g.at.x + p.x) / unit);
    out += " Y";
    append_mm(out, (g.at.y + p.y) / unit);
    if (fed) {
      out += " F";
      append_mm(out, (draw ? g.feed : g.travel_feed) / unit);
    }
    out += '\n';
  };
  lines(commands(g.preamble), false);
  // The pen is raised before the first move, so the way to the first run leaves no line.
  lines(pen_up, true);
  for (size_t k = 0; k < runs.size(); ++k) {
    const auto run = runs.run(k);
    move(false, run[0]);
    lines(pen_down, true);
    for (size_t p = 1; p < run.size(); ++p) move(true, run[p]);
    // A dot still gets one drawing move, to where the pen already is, between pen down and pen up.
    if (run.size() == 1) move(true, run[0]);
    lines(pen_up, true);
    o.spill();
  }
  // Cancels the offset that move adds, so this travels to X0 Y0, with the pen already up.
  move(false, {-g.at.x, -g.at.y});
  lines(commands(g.postamble), false);
  return o.finish();
}

// Each absolute position is rounded to whole units by itself, so rounding errors do not add up
// along a run.
std::string write_hpgl(const Runs& runs, const HpglPlot& h, const Sink* sink) {
  Out o(sink, 64 + runs.size() * 24 + runs.points().size() * 12);
  std::string& out = o.text;
  // Shared by every number: a long long needs at most a sign and 19 digits.
  char buf[24];
  auto units = [&](double mm) {
    const auto r = std::to_chars(buf, buf + sizeof buf, std::llround(mm * kHpglUnitsPerMm));
    out.append(buf, r.ptr);
  };
  auto point = [&](Vec2 p) {
    units(h.at.x + p.x);
    out += ',';
    units(h.at.y + p.y);
  };
  out += "IN;SP1;\n";
  // A speed of zero or less writes no VS and leaves the plotter at its own.
  if (h.speed > 0) {
    out += "VS";
    append_mm(out, h.speed);
    out += ";\n";
  }
  for (size_t k = 0; k < runs.size(); ++k) {
    const auto run = runs.run(k);
    out += "PU";
    point(run[0]);
    out += ";\nPD";
    // One PD takes all the points after the first as a single list, with commas between
    // coordinates and between points alike. A dot repeats its only point, so that PD is never
    // without coordinates.
    for (size_t p = 1; p < run.size(); ++p) {
      if (p > 1) out += ',';
      point(run[p]);
    }
    if (run.size() == 1) point(run[0]);
    out += ";\n";
    o.spill();
  }
  // Returns to the plotter's own origin, without the offset `at`, and then puts the pen away.
  out += "PU0,0;\nPU;SP0;\n";
  return o.finish();
}

// ---- DXF ------------------------------------------------------------------------------------

// A DXF file is pairs of lines: a group code, then its value.
void group(std::string& out, int code, std::string_view value) {
  // Holds a code of up to six digits, the line end and the closing zero.
  char buf[8];
  std::snprintf(buf, sizeof buf, "%3d\n", code);
  out += buf;
  out += value;
  out += '\n';
}
void group(std::string& out, int code, double mm) {
  group(out, code, format_mm(mm));
}
void group(std::string& out, int code, long n) {
  group(out, code, std::to_string(n));
}

struct Extent {
  Vec2 lo, hi;
};
// The box round all points, moved by `at`. The first point replaces the initial box instead of
// widening it, or `at` itself would count: with `at` at (10, 10) and points (5, 5) and (8, 9), the
// box runs from (15, 15) to (18, 19). Without points it is empty, at `at`.
Extent extent(const Runs& runs, Vec2 at) {
  Extent e{{at.x, at.y}, {at.x, at.y}};
  bool first = true;
  for (const Vec2& p : runs.points()) {
    const Vec2 q{p.x + at.x, p.y + at.y};
    e.lo = first ? q : Vec2{std::min(e.lo.x, q.x), std::min(e.lo.y, q.y)};
    e.hi = first ? q : Vec2{std::max(e.hi.x, q.x), std::max(e.hi.y, q.y)};
    first = false;
  }
  return e;
}

// Handles name every object of an R2000 file; these are the fixed ones, the entities follow.
enum Handle : long {
  // Counts from 1, because object() writes an owner of 0 as no owner.
  kVportTable = 1,
  kLtypeTable,
  kLayerTable,
  kStyleTable,
  kViewTable,
  kUcsTable,
  kAppidTable,
  kDimstyleTable,
  kBlockRecordTable,
  kByBlock,
  kByLayer,
  kContinuous,
  kLayer0,
  kLayerText,
  kStandardStyle,
  kAcadApp,
  kModelSpace,
  kPaperSpace,
  kModelBlock,
  kModelBlockEnd,
  kPaperBlock,
  kPaperBlockEnd,
  kRootDictionary,
  kGroupDictionary,
  // Has to stay last: the runs take the handles from here up (25, written "19"), so a new fixed
  // handle goes above this line.
  kFirstEntity
};

// DXF writes handles in hexadecimal without a prefix: kGroupDictionary, 24, is "18".
std::string hex(long h) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "%lX", static_cast<unsigned long>(h));
  return buf;
}

// Writes groups into a string it only refers to, so spill() can empty that string between runs
// while the writer goes on using it. object() writes nothing for R12, which lets most callers
// serve both versions without a test.
class DxfWriter {
 public:
  DxfWriter(std::string& out, bool r2000) : out_(out), r2000_(r2000) {}
  // The argument's type picks the overload, and so how the value is printed. Whole numbers need
  // the L: a plain int would be ambiguous between double and long.
  void g(int code, std::string_view v) { group(out_, code, v); }
  void g(int code, double v) { group(out_, code, v); }
  void g(int code, long v) { group(out_, code, v); }
  // The handle and owner of an R2000 object, and its subclass markers; nothing in R12.
  void object(long handle, long owner, std::initializer_list<const char*> classes) {
    if (!r2000_) return;
    g(5, hex(handle));
    g(330, owner ? hex(owner) : std::string("0"));
    for (const char* c : classes) g(100, c);
  }
  // Opens a table that end_table() has to close. `entries` is written unchecked, so it must be
  // kept in step with the records that follow.
  void table(const char* name, long handle, long entries) {
    g(0, "TABLE");
    g(2, name);
    object(handle, 0, {"AcDbSymbolTable"});
    g(70, entries);
  }
  void end_table() { g(0, "ENDTAB"); }
  void ltype(long handle, const char* name, const char* description) {
    g(0, "LTYPE");
    object(handle, kLtypeTable, {"AcDbSymbolTableRecord", "AcDbLinetypeTableRecord"});
    g(2, name);
    g(70, 0L);
    g(3, description);
    // Together with the two groups below this describes an unbroken line: no dash elements and a
    // pattern length of 0.
    g(72, 65L);
    g(73, 0L);
    g(40, 0.0);
  }
  void layer(long handle, std::string_view name) {
    g(0, "LAYER");
    object(handle, kLayerTable, {"AcDbSymbolTableRecord", "AcDbLayerTableRecord"});
    g(2, name);
    g(70, 0L);
    g(62, 7L);
    g(6, "CONTINUOUS");
    if (r2000_) {
      g(370, -3L);
      g(390, "0");
    }
  }

 private:
  std::string& out_;
  bool r2000_;
};

void dxf_header(DxfWriter& w, bool r2000, const Extent& e, size_t runs) {
  w.g(0, "SECTION");
  w.g(2, "HEADER");
  w.g(9, "$ACADVER");
  w.g(1, r2000 ? "AC1015" : "AC1009");
  w.g(9, "$INSUNITS");
  // Units of millimetres, and metric below, matching coordinates that are written unscaled.
  w.g(70, 4L);
  w.g(9, "$MEASUREMENT");
  w.g(70, 1L);
  w.g(9, "$EXTMIN");
  w.g(10, e.lo.x);
  w.g(20, e.lo.y);
  w.g(30, 0.0);
  w.g(9, "$EXTMAX");
  w.g(10, e.hi.x);
  w.g(20, e.hi.y);
  w.g(30, 0.0);
  if (r2000) {
    w.g(9, "$HANDSEED");
    // The next free handle, which must lie above every one in use: three runs take 25 to 27, and
    // the seed is 29, "1D".
    w.g(5, hex(kFirstEntity + static_cast<long>(runs) + 1));
  }
  w.g(0, "ENDSEC");
}

// R12 gets only the linetype and layer tables. The others, and the ByBlock and ByLayer linetypes,
// are written for R2000.
void dxf_tables(DxfWriter& w, bool r2000, std::string_view layer) {
  w.g(0, "SECTION");
  w.g(2, "TABLES");
  if (r2000) {
    w.table("VPORT", kVportTable, 0);
    w.end_table();
  }
  w.table("LTYPE", kLtypeTable, r2000 ? 3 : 1);
  if (r2000) {
    w.ltype(kByBlock, "ByBlock", "");
    w.ltype(kByLayer, "ByLayer", "");
  }
  w.ltype(kContinuous, "CONTINUOUS", "Solid line");
  w.end_table();
  // Layer "0" is always defined, as the blocks refer to it. When the plot's own layer is "0" too,
  // it must not be entered a second time.
  w.table("LAYER", kLayerTable, layer == "0" ? 1 : 2);
  w.layer(kLayer0, "0");
  if (layer != "0") w.layer(kLayerText, layer);
  w.end_table();
  if (r2000) {
    w.table("STYLE", kStyleTable, 1);
    w.g(0, "STYLE");
    w.object(kStandardStyle, kStyleTable, {"AcDbSymbolTableRecord", "AcDbTextStyleTableRecord"});
    w.g(2, "Standard");
    w.g(70, 0L);
    w.g(40, 0.0);
    w.g(41, 1.0);
    w.g(50, 0.0);
    w.g(71, 0L);
    w.g(42, 2.5);
    w.g(3, "txt");
    w.g(4, "");
    w.end_table();
    w.table("VIEW", kViewTable, 0);
    w.end_table();
    w.table("UCS", kUcsTable, 0);
    w.end_table();
    w.table("APPID", kAppidTable, 1);
    w.g(0, "APPID");
    w.object(kAcadApp, kAppidTable, {"AcDbSymbolTableRecord", "AcDbRegAppTableRecord"});
    w.g(2, "ACAD");
    w.g(70, 0L);
    w.end_table();
    w.table("DIMSTYLE", kDimstyleTable, 0);
    w.g(100, "AcDbDimStyleTable");
    w.end_table();
    w.table("BLOCK_RECORD", kBlockRecordTable, 2);
    // These records own the blocks that dxf_blocks writes, and model space owns the runs, so
    // handles and names have to agree with those used there.
    for (const auto& [handle, name] : {std::pair<long, const char*>{kModelSpace, "*Model_Space"},
                                       {kPaperSpace, "*Paper_Space"}}) {
      w.g(0, "BLOCK_RECORD");
      w.object(handle, kBlockRecordTable, {"AcDbSymbolTableRecord", "AcDbBlockTableRecord"});
      w.g(2, name);
    }
    w.end_table();
  }
  w.g(0, "ENDSEC");
}

// R2000 wants the model and paper space blocks, empty; R12 needs no blocks.
void dxf_blocks(DxfWriter& w) {
  w.g(0, "SECTION");
  w.g(2, "BLOCKS");
  for (const auto& [record, begin, end, name] :
       {std::tuple<long, long, long, const char*>{kModelSpace, kModelBlock, kModelBlockEnd,
                                                  "*Model_Space"},
        {kPaperSpace, kPaperBlock, kPaperBlockEnd, "*Paper_Space"}}) {
    w.g(0, "BLOCK");
    w.object(begin, record, {"AcDbEntity"});
    // Group 67 marks what belongs to paper space, and is wanted on the block's end as well as its
    // beginning.
    if (record == kPaperSpace) w.g(67, 1L);
    w.g(8, "0");
    w.g(100, "AcDbBlockBegin");
    w.g(2, name);
    w.g(70, 0L);
    w.g(10, 0.0);
    w.g(20, 0.0);
    w.g(30, 0.0);
    w.g(3, name);
    w.g(1, "");
    w.g(0, "ENDBLK");
    w.object(end, record, {"AcDbEntity"});
    if (record == kPaperSpace) w.g(67, 1L);
    w.g(8, "0");
    w.g(100, "AcDbBlockEnd");
  }
  w.g(0, "ENDSEC");
}

// The root dictionary has one entry, a name (3) and the handle it leads to (350). That handle is
// the second dictionary's, which is empty and names the root as its owner.
void dxf_objects(DxfWriter& w) {
  w.g(0, "SECTION");
  w.g(2, "OBJECTS");
  w.g(0, "DICTIONARY");
  w.object(kRootDictionary, 0, {"AcDbDictionary"});
  w.g(281, 1L);
  w.g(3, "ACAD_GROUP");
  w.g(350, hex(kGroupDictionary));
  w.g(0, "DICTIONARY");
  w.object(kGroupDictionary, kRootDictionary, {"AcDbDictionary"});
  w.g(281, 1L);
  w.g(0, "ENDSEC");
}

// One run: open (flag 0), so that no closing segment is drawn twice; a lone point is a run of
// two equal points, which CAM programs keep as a dot.
void dxf_run(DxfWriter& w, bool r2000, std::span<const Vec2> run, long handle,
             std::string_view layer, Vec2 at) {
  const size_t n = run.size() == 1 ? 2 : run.size();
  // The index is held to the last point, so that for a lone point both k = 0 and k = 1 give it.
  auto point = [&](size_t k) { return run[std::min(k, run.size() - 1)]; };
  if (r2000) {
    w.g(0, "LWPOLYLINE");
    w.object(handle, kModelSpace, {"AcDbEntity"});
    w.g(8, layer);
    w.g(6, "CONTINUOUS");
    w.g(100, "AcDbPolyline");
    // Must equal the number of coordinate pairs that follow, hence n and not run.size().
    w.g(90, static_cast<long>(n));
    w.g(70, 0L);
    for (size_t k = 0; k < n; ++k) {
      w.g(10, point(k).x + at.x);
      w.g(20, point(k).y + at.y);
    }
    return;
  }
  w.g(0, "POLYLINE");
  w.g(8, layer);
  w.g(6, "CONTINUOUS");
  // Says that vertices follow as entities of their own, up to the SEQEND. The zero point after it
  // is only the polyline's base; the positions are in the vertices.
  w.g(66, 1L);
  w.g(10, 0.0);
  w.g(20, 0.0);
  w.g(30, 0.0);
  w.g(70, 0L);
  for (size_t k = 0; k < n; ++k) {
    w.g(0, "VERTEX");
    w.g(8, layer);
    w.g(10, point(k).x + at.x);
    w.g(20, point(k).y + at.y);
    w.g(30, 0.0);
  }
  w.g(0, "SEQEND");
  w.g(8, layer);
}

// The header comes first but needs the extent and the number of runs, so all points are gone
// through once before any is written. Runs therefore have to be complete before the call, even
// when the file goes out in pieces.
std::string write_dxf(const Runs& runs, const DxfPlot& d, const Sink* sink) {
  Out o(sink, 4096 + runs.size() * 120 + runs.points().size() * 30);
  const bool r2000 = d.version == DxfVersion::kR2000;
  DxfWriter w(o.text, r2000);
  dxf_header(w, r2000, extent(runs, d.at), runs.size());
  dxf_tables(w, r2000, d.layer);
  if (r2000) dxf_blocks(w);
  w.g(0, "SECTION");
  w.g(2, "ENTITIES");
  for (size_t k = 0; k < runs.size(); ++k) {
    // Consecutive handles by run number; the seed in the header counts on exactly one for each
    // run.
    dxf_run(w, r2000, runs.run(k), kFirstEntity + static_cast<long>(k), d.layer, d.at);
    o.spill();
  }
  w.g(0, "ENDSEC");
  if (r2000) dxf_objects(w);
  w.g(0, "EOF");
  return o.finish();
}

}  // namespace

// Gives the first problem found, or nothing when the name can be used. The writer does not call
// this and puts the name out as it stands, on a line of its own, so a caller has to check it
// before plotting.
std::optional<formats::Error> dxf_layer_problem(std::string_view name) {
  const auto problem = [](const char* why) { return formats::Error{"", why, "layer"}; };
  if (name.empty()) return problem("a layer needs a name");
  if (name.size() > 255) return problem("a layer's name is 255 characters at most");
  for (const char c : name) {
    // As unsigned, so that bytes from 0x80 up fail the upper bound whether or not char is signed.
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x20 || b > 0x7e ||
        std::string_view("<>/\\\":;?*|=`").find(c) != std::string_view::npos)
      return problem("a layer's name is printable ASCII without any of < > / \\ \" : ; ? * | = `");
  }
  return std::nullopt;
}

// In each pair the form without a sink returns the whole file, held in memory at once.
std::string plot_dxf(const Runs& runs, const DxfPlot& dxf) {
  return write_dxf(runs, dxf, nullptr);
}
// The form with a sink passes the pieces in file order, the last one before it returns; the
// writer's own result is then empty and is dropped.
void plot_dxf(const Runs& runs, const DxfPlot& dxf, const Sink& sink) {
  write_dxf(runs, dxf, &sink);
}

std::string plot_svg(const Runs& runs, const SvgPlot& svg) {
  return write_svg(runs, svg, nullptr);
}
void plot_svg(const Runs& runs, const SvgPlot& svg, const Sink& sink) {
  write_svg(runs, svg, &sink);
}
std::string plot_gcode(const Runs& runs, const GcodePlot& gcode) {
  return write_gcode(runs, gcode, nullptr);
}
void plot_gcode(const Runs& runs, const GcodePlot& gcode, const Sink& sink) {
  write_gcode(runs, gcode, &sink);
}
std::string plot_hpgl(const Runs& runs, const HpglPlot& hpgl) {
  return write_hpgl(runs, hpgl, nullptr);
}
void plot_hpgl(const Runs& runs, const HpglPlot& hpgl, const Sink& sink) {
  write_hpgl(runs, hpgl, &sink);
}

}  // namespace draw
