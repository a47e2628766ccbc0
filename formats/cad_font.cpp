/*
 * Turns the text of an LFF or CXF font into a stroke font, and writes a stroke font back out in
 * either format. On import the lines are sorted into raw glyphs, the wanted glyphs are drawn
 * together with those they name, each gets an advance, and the whole is fitted to the grid, joined
 * and packed. Raw lines are views into the caller's text, which must outlive the import. An
 * unreadable line inside a glyph becomes a note, but a bad glyph header ends the import with a
 * thrown Error, which the public import functions catch into a Result. Export is one pass that
 * writes straight polylines and lists what it could not carry.
 */
#include "formats/cad_font.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>
#include <numbers>
#include <optional>
#include <set>

#include "fontfile/lines.h"
#include "formats/text.h"

namespace formats {

namespace {

// Coordinates, radii and spacings beyond this many units are no font's: refused, so that no
// later sum overflows.
constexpr double kMaxUnits = 1e6;
// Composites may name composites this deep; real fonts go two deep.
constexpr int kMaxCompositeDepth = 32;
// Segments one glyph may hold once its composites are resolved: far above any real glyph, few
// enough that a file naming a glyph twice in each of a chain of glyphs stays small.
constexpr size_t kMaxGlyphSegments = size_t{1} << 16;
// The spacings LibreCAD gives a font whose header names none.
constexpr double kDefaultLetterSpacing = 3;
constexpr double kDefaultWordSpacing = 6.75;

std::string at_line(size_t line) {
  return "line " + std::to_string(line);
}

// Returns a view into the same storage, so the result lives no longer than the text behind it. A
// carriage return is dropped at the end only, which makes files with CR LF line ends read like
// those with LF alone.
std::string_view trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

// For messages: the cut at 80 bytes is made before valid_utf8 runs, so a character split by the
// cut passes through it too.
std::string quoted(std::string_view s) {
  std::string out(1, '"');
  out += valid_utf8(s.substr(0, 80));
  if (s.size() > 80) out += "...";
  out += '"';
  return out;
}

// A number as the files write them: "1.5", ".5", "-3.", "+2", "1e2".
std::optional<double> number(std::string_view s) {
  s = trimmed(s);
  // std::from_chars takes a minus sign but no plus, so "+2" would otherwise be refused.
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return std::nullopt;
  double v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // The whole field must be used up: "1.5x" is no number. A value out of range passes here, to be
  // dealt with below.
  if (end != s.data() + s.size() || (ec != std::errc() && ec != std::errc::result_out_of_range))
    return std::nullopt;
  // from_chars leaves v untouched in this case, so it would read as 0. As infinity it fails the
  // callers' limit checks and is reported as beyond range, not as something other than a number.
  if (ec == std::errc::result_out_of_range) v = HUGE_VAL;
  return v;
}

// Reads one to six hex digits after an optional '#'. Six digits always fit 32 bits but can exceed
// Unicode, as "110000" does; a glyph header checks for that afterwards, while for a composite such
// a code is simply not found in the index.
std::optional<char32_t> hex_code(std::string_view s) {
  if (!s.empty() && s.front() == '#') s.remove_prefix(1);
  if (s.empty() || s.size() > 6) return std::nullopt;
  uint32_t v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v, 16);
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return static_cast<char32_t>(v);
}

std::string code_point_text(char32_t cp) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(cp));
  return buf;
}

// ---- the file's lines ---------------------------------------------------------------------

struct Line {
  // Counted from 1, blank and comment lines included, so that messages agree with a text editor.
  size_t number = 0;
  std::string_view text;  // without its line end and surrounding blanks
};

// A glyph as the file gives it, its lines read only when it is drawn.
struct RawGlyph {
  char32_t cp = 0;
  std::string label;  // "glyph U+00C4 (Ä) at line 480"
  size_t line = 0;
  long declared_count = -1;  // a CXF header's entity count
  std::vector<Line> lines;
};

struct RawFont {
  std::map<std::string, std::string> header;  // "LetterSpacing": "3"
  std::vector<RawGlyph> glyphs;
  // The value is a position in glyphs, not a pointer, so it stays good while the vector grows. The
  // Resolver uses the same positions as its keys.
  std::map<char32_t, size_t> index;  // a character: its first glyph
  std::vector<std::string> notes;
};

std::string glyph_label(char32_t cp, size_t line) {
  std::string l = "glyph " + code_point_text(cp);
  // The character itself is shown only when it can be: the tests leave out controls, the space,
  // surrogates and values beyond Unicode before is_printable and utf8_of are given it.
  if (cp > 0x20 && cp <= 0x10ffff && !(cp >= 0xd800 && cp <= 0xdfff) && is_printable(cp))
    l += " (" + utf8_of(cp) + ")";
  return l + " at line " + std::to_string(line);
}

// The file's declared encoding of a CXF header's character: a single-byte set, or UTF-8.
struct Declared {
  std::optional<Encoding> single_byte;
  std::string name;  // as the file writes it
};

// The character of a CXF header "[c]", in the declared encoding; bytes that do not follow it are
// read as UTF-8 (or as Latin-1 when they are not UTF-8 either), with a note.
std::optional<char32_t> header_char(std::string_view c, const Declared& d, size_t line,
                                    std::vector<std::string>& notes) {
  // The declared set comes first and applies to a single byte only. Two or more bytes cannot be
  // one character of such a set, so they fall through to the UTF-8 reading and its note.
  if (d.single_byte && c.size() == 1)
    return code_to_char(static_cast<uint8_t>(c[0]), *d.single_byte);
  if (const auto cp = single_char(c)) {
    if (d.single_byte)
      notes.push_back(at_line(line) + ": [" + valid_utf8(c) + "] is not one character of " +
                      d.name + " as declared; read as UTF-8");
    return *cp;
  }
  if (c.size() == 1) {
    notes.push_back(at_line(line) + ": byte 0x" + [&] {
      char b[4];
      std::snprintf(b, sizeof b, "%02x", static_cast<uint8_t>(c[0]));
      return std::string(b);
    }() + " of the glyph header is not UTF-8; read as Latin-1");
    // The first 256 code points are those of Latin-1, so the byte is the code point: 0xe4 gives
    // U+00E4.
    return static_cast<uint8_t>(c[0]);
  }
  return std::nullopt;
}

// A glyph header, "[XXXX] c", "[#XXXX]", or for CXF "[c] N"; std::nullopt when the line is none.
std::optional<RawGlyph> glyph_header(const Line& l, CadFormat format, const Declared& d,
                                     std::vector<std::string>& notes) {
  std::string_view t = l.text;
  // "[[038c] O": a bracket too many.
  if (t.size() > 2 && t[1] == '[' && t.find(']') > 2) {
    notes.push_back(at_line(l.number) + ": " + quoted(t) + " has a [ too many; read as one");
    t.remove_prefix(1);
  }
  // Does not return, since fail throws; the code below relies on it when it dereferences cp and n
  // after a refusal. Unlike an error in a glyph's own line, this one is not caught per line and
  // ends the import.
  const auto refuse = [&](const std::string& why) {
    fail(Error{at_line(l.number), "glyph header " + quoted(t) + " does not parse: " + why});
  };
  // The closing bracket past the first character, so that "[]] 3" is the bracket's glyph.
  const size_t close = t.size() > 2 ? t.find(']', 2) : std::string_view::npos;
  if (close == std::string_view::npos) refuse("no closing ]");
  // For "[]] 3" the search from index 2 finds the second bracket, so inside is "]" and rest is
  // "3".
  const std::string_view inside = t.substr(1, close - 1);
  const std::string_view rest = trimmed(t.substr(close + 1));
  RawGlyph g;
  g.line = l.number;
  // Four characters at least, a '#' counted, so that in a CXF file "[A] 5" is the letter A and not
  // the code point 0x0A, while "[0041]" is read as hex in both formats.
  const bool hex_form = inside.size() >= 4 && hex_code(inside);
  if (hex_form) {
    g.cp = *hex_code(inside);
  } else if (format == CadFormat::Cxf) {
    const auto cp = header_char(inside, d, l.number, notes);
    if (!cp) refuse("[" + valid_utf8(inside) + "] is not one character");
    g.cp = *cp;
    if (!rest.empty()) {
      // The upper limit keeps the cast to long in range, and infinity or a fraction is refused
      // with it. The count is only compared with the lines found later; it does not decide how
      // many are read.
      const auto n = number(rest);
      if (!n || *n < 0 || *n > 1e9 || *n != std::floor(*n))
        refuse("the entity count " + quoted(rest) + " is not a whole number");
      g.declared_count = static_cast<long>(*n);
    }
  } else {
    refuse("[" + valid_utf8(inside) + "] is not a code point in hex");
  }
  if (g.cp > 0x10ffff) refuse(code_point_text(g.cp) + " lies beyond Unicode");
  g.label = glyph_label(g.cp, l.number);
  return g;
}

// Splits "# LetterSpacing: 3" at its first colon. A key with a space inside is taken for prose and
// ignored, as is a line without a colon. emplace keeps the first value when a key comes twice.
void read_header_line(std::string_view t, RawFont& f) {
  t = trimmed(t.substr(1));
  const size_t colon = t.find(':');
  if (colon == std::string_view::npos) return;
  const std::string key(trimmed(t.substr(0, colon)));
  if (key.empty() || key.find(' ') != std::string::npos) return;
  f.header.emplace(key, std::string(trimmed(t.substr(colon + 1))));
}

// Leaves single_byte unset for UTF-8, for no declaration and for an unknown name, so in all three
// cases header_char reads UTF-8. Hyphens, underscores and case are dropped for the comparison
// alone: "utf-8" and "UTF_8" both match, while find_encoding gets the name as written.
Declared declared_encoding(const RawFont& f, std::vector<std::string>& notes) {
  Declared d;
  const auto it = f.header.find("Encoding");
  if (it == f.header.end()) return d;
  d.name = it->second;
  const std::string up = [&] {
    std::string s;
    for (const char c : d.name)
      if (c != '-' && c != '_') s += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
  }();
  if (up == "UTF8" || up.empty()) return d;
  const Result<Encoding> e = find_encoding(d.name);
  if (e.ok())
    d.single_byte = e.value();
  else
    notes.push_back("the declared encoding " + quoted(d.name) + " is none known (" +
                    e.error().message + "); the glyph headers are read as UTF-8");
  return d;
}

// Sorts the lines by their first character in one pass: '#' is header or comment, '[' opens a
// glyph, a blank line closes it, and the rest belongs to the open glyph. The glyph lines are
// stored unread, so an error in a glyph that is never asked for goes unnoticed.
RawFont read_lines(std::string_view text, CadFormat format) {
  RawFont f;
  Declared declared;
  bool in_header = true;
  // Points into f.glyphs or at discarded, and is null outside a glyph. Growing the vector can move
  // its elements, so the pointer is set again right after each push_back.
  RawGlyph* current = nullptr;
  RawGlyph discarded;  // a glyph defined again: its lines are read past
  size_t number = 0;
  for (size_t at = 0; at < text.size();) {
    // A last line without a line end runs to the end of the text: find gives npos there and min
    // brings it back to the size.
    const size_t end = std::min(text.find('\n', at), text.size());
    const Line l{++number, trimmed(text.substr(at, end - at))};
    at = end + 1;
    if (l.text.empty()) {
      current = nullptr;
      continue;
    }
    // A comment between a glyph's lines does not close the glyph, and once the first glyph header
    // is seen it can no longer set a header value.
    if (l.text.front() == '#') {
      if (in_header) read_header_line(l.text, f);
      continue;
    }
    if (l.text.front() == '[') {
      // Worked out once, at the first glyph header: by then all header values that count are
      // known, and each later "[c]" is read with the same encoding.
      if (in_header) declared = declared_encoding(f, f.notes);
      in_header = false;
      // glyph_header either returns a glyph or fails, so its result is dereferenced without a
      // test.
      RawGlyph g = *glyph_header(l, format, declared, f.notes);
      if (const auto it = f.index.find(g.cp); it != f.index.end()) {
        f.notes.push_back(at_line(l.number) + ": " + code_point_text(g.cp) +
                          " is defined again (first at line " +
                          std::to_string(f.glyphs[it->second].line) + "); the first is kept");
        // The repeated glyph still becomes current, so that its lines are swallowed silently. With
        // no current glyph each of them would add its own note about lying outside any glyph.
        discarded = std::move(g);
        current = &discarded;
        continue;
      }
      f.index.emplace(g.cp, f.glyphs.size());
      f.glyphs.push_back(std::move(g));
      current = &f.glyphs.back();
      continue;
    }
    if (!current) {
      f.notes.push_back(at_line(l.number) + ": " + quoted(l.text) +
                        " lies outside any glyph; skipped");
      continue;
    }
    current->lines.push_back(l);
  }
  return f;
}

// ---- geometry -----------------------------------------------------------------------------

PathSegment arc_segment(PathPoint centre, double r, double start, double sweep) {
  PathSegment s;
  s.kind = PathSegment::Kind::Arc;
  s.centre = centre;
  s.rx = s.ry = r;
  s.start_angle = start;
  s.sweep = sweep;
  // Angles are in radians and a negative sweep runs clockwise. Both ends follow from the angles,
  // so they carry rounding; bulged overwrites them with the exact vertices.
  s.from = {centre.x + r * std::cos(start), centre.y + r * std::sin(start)};
  s.to = {centre.x + r * std::cos(start + sweep), centre.y + r * std::sin(start + sweep)};
  return s;
}

// The segment from a to b bent by `bulge` (the tangent of a quarter of its angle, positive
// counter-clockwise); a line when the bulge is 0.
PathSegment bulged(PathPoint a, PathPoint b, double bulge, const std::string& where) {
  // Must come before the arc formulas, which would divide by the sine and tangent of a zero angle.
  if (bulge == 0) return line_segment(a, b);
  if (!(std::abs(bulge) <= kMaxUnits))
    fail(Error{where, "the bulge " + number_text(bulge) + " lies beyond range"});
  const double dx = b.x - a.x, dy = b.y - a.y, chord = std::hypot(dx, dy);
  // Coinciding ends give no direction to place the centre in, and chord is a divisor below.
  if (chord == 0)
    fail(Error{where, "an arc of zero radius: its ends " + number_text(a.x) + "," +
                          number_text(a.y) + " meet"});
  // From 0,0 to 2,0 with bulge 1, theta is half a turn, r is 1, h is practically 0 and the centre
  // is 1,0. With bulge 0.4142 theta is a quarter turn, r is 1.414, h is 1 and the centre is 1,1,
  // to the left of the chord.
  const double theta = 4 * std::atan(bulge);
  const double r = chord / (2 * std::abs(std::sin(theta / 2)));
  // A tiny bulge on an ordinary chord gets here: chord 10 with bulge 0.000001 gives a radius of
  // about 2.5 million, beyond kMaxUnits.
  if (!(r <= kMaxUnits)) fail(Error{where, "an arc of absurd radius " + number_text(r)});
  // The centre lies to the left of a counter-clockwise arc's chord, past it when the arc is
  // more than half a turn.
  const double h = chord / 2 / std::tan(theta / 2);
  const PathPoint c{(a.x + b.x) / 2 - dy / chord * h, (a.y + b.y) / 2 + dx / chord * h};
  PathSegment s = arc_segment(c, r, std::atan2(a.y - c.y, a.x - c.x), theta);
  s.from = a;  // exactly the vertices, so that runs stay joined
  s.to = b;
  return s;
}

// subpaths and joinable run in parallel, one flag for each subpath, so whatever adds to one must
// add to the other. A true flag marks a loose CXF line or arc that may be joined with its
// neighbours after fitting.
struct DrawnGlyph {
  std::vector<SourceSubpath> subpaths;
  std::vector<bool> joinable;
  std::vector<std::pair<char32_t, size_t>> composites;  // LFF "CXXXX", with its line
};

// Reads one field of a vertex; the vertex itself is passed only to be quoted in the message.
double coordinate(std::string_view s, const Line& l, std::string_view vertex) {
  const auto v = number(s);
  if (!v)
    fail(Error{at_line(l.number),
               "vertex " + quoted(vertex) + " does not parse: " + quoted(s) + " is not a number"});
  // Written as a negated comparison so that NaN, which from_chars accepts as "nan", is refused
  // along with infinity and large values.
  if (!(std::abs(*v) <= kMaxUnits))
    fail(Error{at_line(l.number), "vertex " + quoted(vertex) + ": " + quoted(s) +
                                      " lies beyond range (" + number_text(kMaxUnits) + ")"});
  return *v;
}

// Empty fields are kept: "1,2," gives three, the last one empty, and an empty string gives one
// empty field. Callers therefore skip blanks themselves or let coordinate refuse them.
std::vector<std::string_view> split(std::string_view s, char sep) {
  std::vector<std::string_view> out;
  for (size_t at = 0;;) {
    const size_t end = std::min(s.find(sep, at), s.size());
    out.push_back(s.substr(at, end - at));
    if (end == s.size()) break;
    at = end + 1;
  }
  return out;
}

// One LFF polyline, "x,y;x,y,A0.5;...".
void lff_polyline(const Line& l, DrawnGlyph& d, std::vector<std::string>& notes) {
  SourceSubpath sp;
  bool first = true;
  for (std::string_view v : split(l.text, ';')) {
    v = trimmed(v);
    if (v.empty()) continue;
    std::vector<std::string_view> f = split(v, ',');
    // "x,yA0.5": the comma before the bulge left out.
    if (f.size() == 2)
      if (const size_t a = f[1].find('A'); a != std::string_view::npos && a > 0)
        f = {f[0], f[1].substr(0, a), f[1].substr(a)};
    // Only a field that is a number by itself is passed over with a note. Any other single field
    // fails below and costs the whole line.
    if (f.size() == 1 && number(f[0])) {  // a stray number after the last vertex
      notes.push_back(at_line(l.number) + ": vertex " + quoted(v) + " has one number; skipped");
      continue;
    }
    if (f.size() == 1 || f.size() > 3 ||
        (f.size() == 3 && (trimmed(f[2]).empty() || trimmed(f[2])[0] != 'A')))
      fail(Error{at_line(l.number),
                 "vertex " + quoted(v) + " does not parse: it is x,y or x,y,A<bulge>"});
    const PathPoint p{coordinate(f[0], l, v), coordinate(f[1], l, v)};
    const double bulge = f.size() == 3 ? coordinate(trimmed(f[2]).substr(1), l, v) : 0;
    if (first) {
      sp.start = p;
      first = false;
      continue;
    }
    // In LFF the bulge stands with the vertex where the arc ends: in "0,0;2,0,A1" it bends the
    // segment arriving at 2,0. A bulge on the first vertex is parsed but bends nothing.
    sp.segments.push_back(bulged(sp.end(), p, bulge, at_line(l.number)));
  }
  if (first) return;
  // Added only once every vertex has been read, so a failure halfway leaves d unchanged. A line
  // with a single vertex still gives a subpath, one without segments.
  d.subpaths.push_back(std::move(sp));
  d.joinable.push_back(false);
}

std::vector<double> numbers_of(std::string_view s, const Line& l) {
  std::vector<double> out;
  for (const std::string_view f : split(s, ',')) out.push_back(coordinate(f, l, s));
  return out;
}

// One CXF entity.
void cxf_entity(const Line& l, DrawnGlyph& d) {
  // The entity's word ends at the first blank. A word standing alone has empty arguments, which
  // then fail as a missing number or a polyline without vertices.
  const size_t space = l.text.find_first_of(" \t");
  const std::string_view kind = l.text.substr(0, space);
  const std::string_view args =
      space == std::string_view::npos ? std::string_view() : trimmed(l.text.substr(space));
  const std::string where = at_line(l.number);
  const auto count = [&](const std::vector<double>& v, size_t n) {
    if (v.size() != n)
      fail(Error{where, std::string(kind) + " takes " + std::to_string(n) + " numbers, not " +
                            std::to_string(v.size())});
  };
  if (kind == "L") {
    const std::vector<double> v = numbers_of(args, l);
    count(v, 4);
    d.subpaths.push_back({{v[0], v[1]}, {line_segment({v[0], v[1]}, {v[2], v[3]})}});
    d.joinable.push_back(true);
  } else if (kind == "A" || kind == "AR") {
    const std::vector<double> v = numbers_of(args, l);
    count(v, 5);
    // Refuses a negative radius as well as zero.
    if (!(v[2] > 0)) fail(Error{where, "an arc of zero radius"});
    const double turn = 2 * std::numbers::pi;
    const double a1 = v[3] * std::numbers::pi / 180, a2 = v[4] * std::numbers::pi / 180;
    // Counter-clockwise from a1 to a2, a whole turn when they meet ("0,360"); AR the other way.
    double sweep = std::fmod(kind == "A" ? a2 - a1 : a1 - a2, turn);
    // fmod keeps the sign of its first operand, so one turn added to a result that is not positive
    // brings every sweep above zero. From 350 to 10 degrees the difference is -340, which becomes
    // 20; "0,360" leaves 0, which becomes a full turn. The small tolerance treats a remainder left
    // by rounding as zero.
    if (sweep <= 1e-12) sweep += turn;
    const PathSegment s = arc_segment({v[0], v[1]}, v[2], a1, kind == "A" ? sweep : -sweep);
    d.subpaths.push_back({s.from, {s}});
    d.joinable.push_back(true);
  } else if (kind == "PL" || kind == "PLC") {
    std::vector<std::pair<PathPoint, double>> vertices;
    for (std::string_view v : split(args, ';')) {
      v = trimmed(v);
      if (v.empty()) continue;
      const std::vector<double> n = numbers_of(v, l);
      if (n.size() != 2 && n.size() != 3)
        fail(Error{where, "vertex " + quoted(v) + " does not parse: it is x,y,bulge"});
      vertices.push_back({{n[0], n[1]}, n.size() == 3 ? n[2] : 0});
    }
    if (vertices.empty()) fail(Error{where, "a polyline of no vertex"});
    SourceSubpath sp{vertices[0].first, {}};
    // In CXF the bulge stands with the vertex where the arc starts, the reverse of LFF, hence the
    // bulge of vertex k - 1 here. The last vertex's bulge counts only in a PLC, where it bends the
    // closing segment.
    for (size_t k = 1; k < vertices.size(); ++k)
      sp.segments.push_back(
          bulged(vertices[k - 1].first, vertices[k].first, vertices[k - 1].second, where));
    if (kind == "PLC" && vertices.size() > 1)
      sp.segments.push_back(
          bulged(vertices.back().first, vertices[0].first, vertices.back().second, where));
    d.subpaths.push_back(std::move(sp));
    d.joinable.push_back(false);
  } else {
    fail(Error{where, "it is no entity (L, A, AR, PL or PLC)"});
  }
}

// One line of a glyph drawn into `d`: a polyline, an entity or a composite; what cannot be
// read fails, and leaves `d` as it was.
void draw_line(const RawGlyph& g, const Line& l, CadFormat format, DrawnGlyph& d,
               std::vector<std::string>& notes) {
  {
    // A composite is only noted here; the Resolver looks the glyph up later, since it may be
    // defined further down the file. Reading front() is fine because read_lines stores no empty
    // line.
    if (format == CadFormat::Lff && l.text.front() == 'C') {
      const auto cp = hex_code(l.text.substr(1));
      if (!cp) fail(Error{at_line(l.number), "it is no composite (C and a code point in hex)"});
      if (*cp == g.cp) {
        notes.push_back(at_line(l.number) + ": " + g.label + " names itself; the line is skipped");
        return;
      }
      d.composites.emplace_back(*cp, l.number);
      return;
    }
    if (format == CadFormat::Lff)
      lff_polyline(l, d, notes);
    else
      cxf_entity(l, d);
  }
}

// The glyph's lines drawn. A line that cannot be read is left out, said with its text, and the
// glyph kept without it: real files hold such lines, and the rest of the glyph is sound.
DrawnGlyph drawn(const RawGlyph& g, CadFormat format, std::vector<std::string>& notes) {
  DrawnGlyph d;
  for (const Line& l : g.lines) {
    try {
      draw_line(g, l, format, d, notes);
    } catch (const Error& e) {
      notes.push_back(at_line(l.number) + ": " + quoted(l.text) + ": " + e.message +
                      "; the line is skipped");
    }
  }
  // Compares with the lines the glyph holds, those skipped as unreadable included. A mismatch is
  // noted and changes nothing else.
  if (format == CadFormat::Cxf && g.declared_count >= 0 &&
      static_cast<size_t>(g.declared_count) != g.lines.size())
    notes.push_back(g.label + ": the header counts " + std::to_string(g.declared_count) +
                    " entities, the glyph has " + std::to_string(g.lines.size()));
  return d;
}

// ---- composites ---------------------------------------------------------------------------

class Resolver {
 public:
  Resolver(const RawFont& f, CadFormat format, std::vector<std::string>& notes)
      : f_(f), format_(format), notes_(notes) {}

  // The glyph's own lines and those of the glyphs it names, theirs first.
  const DrawnGlyph& resolved(size_t index, int depth) {
    // Each glyph is drawn once and then reused, which also keeps its notes from being repeated
    // when several glyphs name it.
    if (const auto it = done_.find(index); it != done_.end()) return it->second;
    const RawGlyph& g = f_.glyphs[index];
    if (depth > kMaxCompositeDepth)
      fail(Error{g.label, "composites name composites more than " +
                              std::to_string(kMaxCompositeDepth) + " deep"});
    // busy_ holds the glyphs on the current path from the one first asked for down to this one.
    // The entry is removed when the glyph is finished, so two glyphs may share a base without this
    // being taken for a loop.
    if (!busy_.emplace(index).second)
      fail(Error{g.label, "its composites lead back to it (a loop)"});
    DrawnGlyph own = drawn(g, format_, notes_);
    DrawnGlyph out;
    for (const auto& [cp, line] : own.composites) {
      const auto it = f_.index.find(cp);
      if (it == f_.index.end()) {
        notes_.push_back(at_line(line) + ": " + g.label + " names " + code_point_text(cp) +
                         ", which the file does not define; the line is skipped");
        continue;
      }
      // When A names B and B names A, resolving A skips the line in B and A still receives B's own
      // strokes. Testing before the recursive call turns such a loop into a note, where the test
      // at the top would end the import.
      if (busy_.count(it->second)) {
        notes_.push_back(at_line(line) + ": " + g.label + " names " + code_point_text(cp) +
                         ", whose composites lead back to it (a loop); the line is skipped");
        continue;
      }
      // The reference stays valid while deeper calls add to done_, because a std::map does not
      // move its elements.
      const DrawnGlyph& base = resolved(it->second, depth + 1);
      out.subpaths.insert(out.subpaths.end(), base.subpaths.begin(), base.subpaths.end());
      out.joinable.insert(out.joinable.end(), base.joinable.begin(), base.joinable.end());
      check_size(out, g);
    }
    out.subpaths.insert(out.subpaths.end(), own.subpaths.begin(), own.subpaths.end());
    out.joinable.insert(out.joinable.end(), own.joinable.begin(), own.joinable.end());
    check_size(out, g);
    busy_.erase(index);
    return done_.emplace(index, std::move(out)).first->second;
  }

 private:
  // Counts one for each subpath besides its segments, so that dots count too. A glyph of one line
  // counts 2, and a chain in which each glyph names the one before it twice doubles that per step:
  // the fifteenth step reaches 65536 and passes, the sixteenth is refused. Checking after each
  // base keeps the copy from growing far past the limit.
  static void check_size(const DrawnGlyph& d, const RawGlyph& g) {
    size_t n = 0;
    for (const SourceSubpath& sp : d.subpaths) n += sp.segments.size() + 1;
    if (n > kMaxGlyphSegments)
      fail(Error{g.label, "its composites give it more than " + std::to_string(kMaxGlyphSegments) +
                              " segments"});
  }

  const RawFont& f_;
  CadFormat format_;
  // Shared with the caller, which adds to the same list, so notes stay in the order they arise. It
  // and the font must outlive the Resolver.
  std::vector<std::string>& notes_;
  std::map<size_t, DrawnGlyph> done_;
  std::set<size_t> busy_;
};

// A missing key takes the fallback silently; a value that is unreadable or beyond kMaxUnits takes
// it with a note.
double spacing(const RawFont& f, const char* key, double fallback, std::vector<std::string>& n) {
  const auto it = f.header.find(key);
  if (it == f.header.end()) return fallback;
  const auto v = number(it->second);
  if (!v || !(std::abs(*v) <= kMaxUnits)) {
    n.push_back(std::string("the header's ") + key + " " + quoted(it->second) +
                " is not a number; " + number_text(fallback) + " is used");
    return fallback;
  }
  return *v;
}

std::string header_value(const RawFont& f, const char* key) {
  const auto it = f.header.find(key);
  return it == f.header.end() ? std::string() : it->second;
}

struct Source {
  CadSource source;
  std::map<int, std::vector<bool>> joinable;  // a code: which of its drawn subpaths are pieces
  std::string cap_text, name, desc, fallback;
  std::vector<std::string> notes;
  std::vector<int> lacking;
};

// The error of a font that draws nothing, with what was read past on the way: the lines left out
// are often why (a composite of a glyph the file lacks), and the caller never sees the notes of
// an import that fails.
[[noreturn]] void draws_nothing(const std::string& why, const std::vector<std::string>& notes) {
  // With five notes, three are quoted and the message ends with "and 2 more lines read past".
  constexpr size_t kShown = 3;
  std::string message = why;
  for (size_t k = 0; k < notes.size() && k < kShown; ++k)
    message += (k == 0 ? "; read past: " : "; ") + notes[k];
  if (notes.size() > kShown)
    message += "; and " + std::to_string(notes.size() - kShown) + " more lines read past";
  fail(Error{"", message});
}

Source cad_glyphs(std::string_view text, CadFormat format, const CadImportOptions& o) {
  RawFont f = read_lines(text, format);
  if (f.glyphs.empty())
    fail(Error{"", std::string("no glyph header ([XXXX] or [c]): not an ") +
                       cad_format_name(format) + " font"});
  Source out;
  std::vector<std::string>& notes = out.notes;
  // Moved before spacing and the Resolver run, as both append to this list and the move would
  // replace what they had written.
  notes = std::move(f.notes);
  const double letter = spacing(f, "LetterSpacing", kDefaultLetterSpacing, notes);
  const double word = spacing(f, "WordSpacing", kDefaultWordSpacing, notes);
  Resolver resolver(f, format, notes);
  std::vector<SourceGlyph>& glyphs = out.source.glyphs;
  for (int code = 0; code < 256; ++code) {
    // has_character must hold before the next line, which dereferences code_to_char without a
    // test.
    if (!o.codes.test(static_cast<size_t>(code)) || !has_character(code, o.encoding)) continue;
    const char32_t cp = *code_to_char(code, o.encoding);
    if (cp >= 0x7f && cp < 0xa0) continue;  // the C1 controls: no font draws them
    const auto it = f.index.find(cp);
    SourceGlyph g;
    g.code = code;
    if (it == f.index.end()) {
      if (cp != U' ') {
        // Reported to the caller and not treated as an error; a space missing from the file is
        // made up below instead.
        out.lacking.push_back(code);
        continue;
      }
      g.label = "the space";  // the CAD programs space words by WordSpacing, drawn or not
    } else {
      const DrawnGlyph& d = resolver.resolved(it->second, 0);
      g.label = f.glyphs[it->second].label;
      std::vector<bool>& pieces = out.joinable[code];
      for (size_t k = 0; k < d.subpaths.size(); ++k) {
        // Only subpaths with segments get a flag here, while every subpath goes to the glyph.
        // join_pieces compares the count with the fitted runs before it trusts the flags.
        if (!d.subpaths[k].segments.empty()) pieces.push_back(d.joinable[k]);
        g.add(d.subpaths[k]);
      }
    }
    // Starts at 0, so a glyph lying wholly left of the origin still advances by LetterSpacing.
    // With the rightmost ink at 6 and a spacing of 3 the advance is 9.
    double right = 0;
    for (const PathPoint& p : g.extremes) right = std::max(right, p.x);
    if (cp == U' ') {
      g.advance = word;
      g.advance_text = "the space's WordSpacing " + number_text(word);
    } else {
      g.advance = right + letter;
      g.advance_text = "the advance " + number_text(g.advance) + " (its rightmost ink " +
                       number_text(right) + " and LetterSpacing " + number_text(letter) + ")";
    }
    glyphs.push_back(std::move(g));
  }
  if (glyphs.empty())
    draws_nothing(std::string("no glyph of the chosen codes of ") + encoding_name(o.encoding) +
                      " in the file",
                  notes);
  // The capitals set the scale when they rise above the base line, and the median top of all
  // glyphs stands in otherwise. A height of zero or less is refused, because the scale is its
  // reciprocal.
  const Heights h = source_heights(glyphs);
  if (h.cap && *h.cap > 0) {
    out.source.cap_height = *h.cap;
    out.cap_text = "the capitals' height " + number_text(*h.cap);
  } else if (h.all_top > 0) {
    out.source.cap_height = h.all_top;
    out.cap_text = "the glyphs' median top " + number_text(h.all_top);
  } else {
    draws_nothing("no glyph reaches above the base line to scale by", notes);
  }
  out.name = header_value(f, "Name");
  const std::string author = header_value(f, "Author");
  const std::string kind = std::string(cad_format_name(format)) + " font";
  out.desc = import_text(kind, out.name, o.source_name, author);
  out.fallback = import_text(kind, "", o.source_name);
  return out;
}

using Run = std::vector<fontfile::Point>;

// Whether b can follow a, turned round as need be; if so, a holds both.
bool merged(Run& a, Run& b) {
  // At most one of the three turns takes effect, as each makes b start where a ends. When none
  // applies both runs are left untouched, which the caller's search relies on. For a from 0,0 to
  // 5,0 and b from 0,0 to 0,7 the third turns a round, giving 5,0 then 0,0 then 0,7.
  if (b.front() != a.back() && b.back() == a.back()) std::reverse(b.begin(), b.end());
  if (b.front() != a.back() && a.front() == b.back()) std::swap(a, b);
  if (b.front() != a.back() && a.front() == b.front()) std::reverse(a.begin(), a.end());
  if (b.front() != a.back()) return false;
  // Skips b's first point, which a already ends with, so that the shared point is held once.
  a.insert(a.end(), b.begin() + 1, b.end());
  return true;
}

// The glyph's runs with the pieces (CXF's lines and arcs) that meet end to end on the grid
// joined, until no two do, so that a letter is drawn with as few pen lifts as it can be.
void join_pieces(fontfile::GlyphDef& g, const std::vector<bool>& pieces) {
  std::vector<fontfile::STROKE> strokes(g.strokes.begin(), g.strokes.end());
  std::vector<Run> runs;
  for (const fontfile::Polyline& line : fontfile::glyph_lines(strokes))
    runs.emplace_back(line.begin(), line.end());
  if (runs.size() != pieces.size()) return;  // not as fitted: left as it is
  // runs and open are parallel from here on. A run that is closed is taken out of the search,
  // since a join would have to cut into it at its seam.
  std::vector<bool> open = pieces;
  for (size_t k = 0; k < runs.size(); ++k)
    if (runs[k].front() == runs[k].back()) open[k] = false;
  // Starts over after each join, since the longer run has new ends that may meet a run already
  // passed. Each join removes one run, so the loop ends.
  for (bool again = true; again;) {
    again = false;
    for (size_t i = 0; i < runs.size() && !again; ++i)
      for (size_t j = i + 1; j < runs.size() && !again; ++j)
        if (open[i] && open[j] && merged(runs[i], runs[j])) {
          // j is greater than i, so erasing it does not shift run i, which keeps its place in the
          // drawing order.
          runs.erase(runs.begin() + static_cast<std::ptrdiff_t>(j));
          open.erase(open.begin() + static_cast<std::ptrdiff_t>(j));
          if (runs[i].front() == runs[i].back()) open[i] = false;
          again = true;
        }
  }
  // Rebuilds the definition from the runs: type 2 at the first point of each, type 3 at the
  // others, and one end stroke last. A run from 0,0 to 5,0 becomes {2,0,0}, {3,5,0}, {0,0,0}.
  g.strokes.clear();
  for (const Run& r : runs)
    for (size_t k = 0; k < r.size(); ++k)
      g.strokes.push_back({static_cast<int8_t>(k == 0 ? 2 : 3), static_cast<int16_t>(r[k].x),
                           static_cast<int16_t>(r[k].y)});
  g.strokes.push_back({0, 0, 0});
}

CadImport cad_font(std::string_view text, CadFormat format, const CadImportOptions& o) {
  Source s = cad_glyphs(text, format, o);
  // The height is positive by now but can still be so small that its reciprocal overflows to
  // infinity, which would spoil every scaled coordinate.
  if (const double unit = 1 / s.source.cap_height; !std::isfinite(unit) || unit <= 0)
    fail(Error{"", s.cap_text + " gives no finite scale"});
  Result<FittedGlyphs> fitted =
      fit_glyphs(std::move(s.source.glyphs), s.source.cap_height, o.cap, o.skip_unfit);
  if (!fitted.ok()) fail(fitted.error());
  // Joining waits until after fitting because it compares grid points for equality. Ends that
  // differ by a rounding error in the file's units can fall on the same grid point.
  for (fontfile::GlyphDef& g : fitted.value().glyphs) join_pieces(g, s.joinable[g.code]);
  CadImport result;
  // Taken before imported_font is handed the fitted glyphs by move.
  result.cap = fitted.value().cap;
  result.skipped = fitted.value().skipped;
  Result<fontfile::FontDef> def =
      imported_font(std::move(fitted.value()), s.name, s.desc, s.fallback, o.encoding);
  if (!def.ok()) fail(def.error());
  result.font = std::move(def.value());
  result.notes = std::move(s.notes);
  result.lacking = std::move(s.lacking);
  return result;
}

}  // namespace

const char* cad_format_name(CadFormat format) {
  return format == CadFormat::Lff ? "LFF" : "CXF";
}

Result<CadSource> cad_source(std::string_view text, CadFormat format,
                             const CadImportOptions& options) {
  // Runs the import inside caught, so that a failure anywhere below reaches the caller as an error
  // in the Result and not as an exception.
  return caught([&] { return cad_glyphs(text, format, options).source; });
}

Result<CadImport> import_cad(std::string_view text, CadFormat format,
                             const CadImportOptions& options) {
  return caught([&] { return cad_font(text, format, options); });
}

// ---- export -------------------------------------------------------------------------------

namespace {

std::string font_name(const fontfile::LoadedFont& font) {
  std::string name;
  // Zero bytes are skipped wherever they stand and do not end the name. The header's name is used
  // only when this one has no other bytes, and a fixed name when both are empty.
  for (const auto c : font.fields.font_name)
    if (c) name += static_cast<char>(c);
  if (name.empty())
    for (const auto c : font.header.fntname)
      if (c) name += static_cast<char>(c);
  return bytes_to_utf8(name.empty() ? "skrib" : name);
}

std::string point_text(const fontfile::Point& p) {
  return std::to_string(p.x) + "," + std::to_string(p.y);
}

}  // namespace

CadExport export_cad(const fontfile::LoadedFont& font, CadFormat format, Encoding encoding) {
  CadExport out;
  // Stays 0 when the font has no space. The space's width travels in WordSpacing, which the import
  // above uses as the space's whole advance.
  int word = 0;
  if (const fontfile::Glyph* space = font.glyph(' ')) word = space->width;
  std::string t;
  t += format == CadFormat::Lff ? "# Format:            LibreCAD Font 1\n"
                                : "# Format:            QCad II Font\n";
  t += "# Creator:           strokefont\n";
  t += "# Name:              " + font_name(font) + "\n";
  t += "# Encoding:          UTF-8\n";
  // Zero, so that on reading back an advance is exactly the rightmost ink. This is why a glyph
  // whose width differs from its ink is listed in widths_lost.
  t += "# LetterSpacing:     0\n";
  t += "# WordSpacing:       " + std::to_string(word) + "\n";
  t += "# LineSpacingFactor: 1\n";
  t += "# Notes:             " + valid_utf8(bytes_to_utf8(font.text_bytes())).substr(0, 200);
  // Done before the blank line is added below, as it turns every line end from the last "# Notes"
  // onward into a space.
  std::replace(t.begin() + static_cast<std::ptrdiff_t>(t.rfind("# Notes")), t.end(), '\n', ' ');
  t += "\n\n";
  for (const auto& g : font.glyphs) {
    if (!has_character(g.code, encoding)) {
      out.left_out.push_back(g.code);
      continue;
    }
    const char32_t cp = *code_to_char(g.code, encoding);
    const std::vector<fontfile::Polyline> lines = fontfile::glyph_lines(g.strokes);
    int right = 0;
    for (const auto& line : lines)
      for (const auto& p : line) right = std::max<int>(right, p.x);
    // A glyph of width 12 with its rightmost ink at 10 would come back with an advance of 10, so
    // its code is listed. The space is exempt because WordSpacing holds its width.
    if (cp != U' ' && g.width != right) out.widths_lost.push_back(g.code);
    if (format == CadFormat::Lff) {
      char head[32];
      std::snprintf(head, sizeof head, "[%04X] ", static_cast<unsigned>(cp));
      t += head + utf8_of(cp) + "\n";
    } else {
      // The count is that of the PL lines written below, one for each polyline, and is what the
      // import compares with the lines it finds.
      t += "[" + utf8_of(cp) + "] " + std::to_string(lines.size()) + "\n";
    }
    // A CXF vertex is written x,y,bulge and an LFF one x,y alone. Strokes are straight, so the
    // bulge is 0 throughout.
    const char* bulge = format == CadFormat::Cxf ? ",0" : "";
    for (const auto& line : lines) {
      if (format == CadFormat::Cxf) t += "PL ";
      for (size_t k = 0; k < line.size(); ++k) {
        if (k) t += ';';
        t += point_text(line[k]);
        t += bulge;
      }
      // The point 5,5 becomes "5,5;5,5" in LFF, a segment of no length; written once it would have
      // no segment at all.
      if (line.size() == 1) {  // a dot: the one point twice, so that it draws
        t += ';';
        t += point_text(line[0]);
        t += bulge;
      }
      t += '\n';
    }
    // The blank line closes the glyph for a reader such as read_lines.
    t += "\n";
  }
  out.text = std::move(t);
  return out;
}

std::string left_out_warning(const CadExport& e, CadFormat format, Encoding encoding) {
  const std::string form = format == CadFormat::Lff ? "an LFF font" : "a CXF font";
  return left_out_warning(e.left_out, encoding, form);
}

std::string widths_lost_warning(const CadExport& e, Encoding encoding) {
  const size_t n = e.widths_lost.size();
  // An empty string means there is nothing to warn of.
  if (n == 0) return {};
  return "an advance there is the glyph's rightmost ink; " + std::to_string(n) +
         (n == 1 ? " glyph loses its width: " : " glyphs lose their widths: ") +
         codes_text(e.widths_lost, encoding);
}

}  // namespace formats
