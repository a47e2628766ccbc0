#include "formats/svg_font.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <pugixml.hpp>
#include <sstream>

#include "fontfile/lines.h"
#include "formats/encoding.h"
#include "formats/glyph_names.h"
#include "formats/heights.h"
#include "formats/metrics.h"
#include "formats/path_fit.h"
#include "formats/svg_path.h"
#include "formats/text.h"

namespace formats {

namespace {

constexpr int kLargestCap = 63;
// Fine points one glyph may be followed by on the grid before it is refused: a tenth of a grid
// unit each, twenty times the path of the busiest real glyph, few enough that no path costs
// much time or memory.
constexpr size_t kMaxGlyphPoints = size_t{1} << 16;

struct Failure {
  Error error;
};

std::string local_name(const pugi::xml_node& n) {
  const std::string name = n.name();
  const size_t colon = name.find(':');
  return colon == std::string::npos ? name : name.substr(colon + 1);
}

// The first element of that name below `from`, in document order. Walked without recursion, so
// that no depth of nesting can exhaust the stack.
pugi::xml_node find_element(const pugi::xml_node& from, const char* name) {
  pugi::xml_node n = from.first_child();
  while (n) {
    if (n.type() == pugi::node_element && local_name(n) == name) return n;
    if (n.first_child()) {
      n = n.first_child();
      continue;
    }
    while (n && n != from && !n.next_sibling()) n = n.parent();
    if (!n || n == from) break;
    n = n.next_sibling();
  }
  return {};
}

// A number attribute, with its text as given for messages.
struct NumberAttr {
  double value = 0;
  std::string text;
};

// A number attribute; one that is not a number counts as absent, one beyond the range of
// numbers (1e400) is an error at `where`, given as written.
std::optional<NumberAttr> number_attr(const pugi::xml_node& n, const char* name,
                                      const std::string& where) {
  const pugi::xml_attribute a = n.attribute(name);
  if (!a) return std::nullopt;
  char* end = nullptr;
  const double v = std::strtod(a.value(), &end);
  if (end == a.value()) return std::nullopt;
  if (!std::isfinite(v))
    throw Failure{
        {where, std::string(name) + "=\"" + a.value() + "\" lies beyond the range of numbers"}};
  return NumberAttr{v, a.value()};
}

std::string number_text(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.10g", v);
  return buf;
}

struct SourceGlyph {
  int code = 0;
  std::string label;  // how messages name it
  NumberAttr advance;
  std::vector<SourceSubpath> subpaths;
  std::vector<PathPoint> extremes;  // the points that bound it (see extreme_points)
  bool draws = false;               // some subpath has a segment
};

// Why a glyph does not fit at this scale; empty when it does. A value fits when it rounds into
// the range; the test is made on the unrounded value, so that no size of number is cast.
std::string outside(const SourceGlyph& g, double scale) {
  const double w = g.advance.value * scale;
  if (!(w > -128.5 && w < 127.5))
    return "horiz-adv-x " + g.advance.text + " (grid " + number_text(w) +
           ") lies outside -128..127";
  for (const PathPoint& p : g.extremes) {
    const double x = p.x * scale, y = p.y * scale;
    if (!(x > -64.5 && x < 63.5 && y > -64.5 && y < 63.5))
      return "point " + number_text(p.x) + "," + number_text(p.y) + " (grid " + number_text(x) +
             "," + number_text(y) + ") lies outside -64..63";
  }
  return {};
}

bool fits(const SourceGlyph& g, double scale) {
  return outside(g, scale).empty();
}

// The fine points the grid fit follows the glyph by; counted before any is made.
size_t fit_points(const SourceGlyph& g, double scale) {
  size_t n = 0;
  for (const SourceSubpath& sp : g.subpaths) {
    SourceSubpath grid{{sp.start.x * scale, sp.start.y * scale}, {}};
    for (const PathSegment& s : sp.segments) grid.segments.push_back(s.scaled(scale));
    n += formats::fit_points(grid);
    if (n > kMaxGlyphPoints) break;
  }
  return n;
}

fontfile::GlyphDef to_grid(const SourceGlyph& g, double scale) {
  fontfile::GlyphDef out;
  out.code = g.code;
  out.width = static_cast<int8_t>(std::lround(g.advance.value * scale));
  for (const SourceSubpath& sp : g.subpaths) {
    if (sp.segments.empty()) continue;  // a move-to alone draws nothing
    SourceSubpath grid{{sp.start.x * scale, sp.start.y * scale}, {}};
    for (const PathSegment& s : sp.segments) grid.segments.push_back(s.scaled(scale));
    const std::vector<fontfile::Point> pts = fit_to_grid(grid);
    for (size_t k = 0; k < pts.size(); ++k)
      out.strokes.push_back({static_cast<int8_t>(k == 0 ? 2 : 3), static_cast<int16_t>(pts[k].x),
                             static_cast<int16_t>(pts[k].y)});
  }
  out.strokes.push_back({0, 0, 0});
  return out;
}

std::string family_name(const std::string& family) {
  std::string name;
  for (const char c : family)
    if (std::isalnum(static_cast<unsigned char>(c)) && name.size() < 4)
      name += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return name;
}

// The cap line at `cap`; the base line (the capitals' median bottom) and the descender line
// (the small letters' lowest point) measured on the grid, as the Hershey import measures them.
void set_heights(fontfile::FontDef& def, int cap) {
  const std::vector<GlyphReach> reach = glyph_reaches(def.glyphs);
  const Heights h = measure_heights(reach);
  def.header.org_to_cap = static_cast<int8_t>(cap);
  def.header.org_to_base = static_cast<int8_t>(h.base);
  def.header.org_to_dec = static_cast<int8_t>(std::min(h.dec, 0.0));
}

pugi::xml_node font_element(const pugi::xml_document& doc) {
  const pugi::xml_node font = find_element(doc, "font");
  if (!font) throw Failure{{"", "no <font> element: not an SVG font"}};
  return font;
}

// The glyphs to import, in code order: each a character of the encoding, of a chosen code, met
// first for its code; the others are skipped.
std::vector<SourceGlyph> read_glyphs(const pugi::xml_node& font, const SvgImportOptions& o,
                                     std::vector<SkippedGlyph>& skipped) {
  const NumberAttr font_advance =
      number_attr(font, "horiz-adv-x", "<font>").value_or(NumberAttr{0, "0"});
  std::vector<SourceGlyph> glyphs;
  std::map<int, size_t> seen;
  for (pugi::xml_node n : font.children()) {
    if (local_name(n) != "glyph") continue;
    const std::string unicode = n.attribute("unicode").value();
    const std::string name = n.attribute("glyph-name").value();
    const std::string label =
        "glyph " + (name.empty() ? "" : "'" + name + "' ") + "(unicode \"" + unicode + "\")";
    const std::optional<char32_t> cp = single_char(unicode);
    if (!cp) {
      skipped.push_back({label, "not one character"});
      continue;
    }
    const std::optional<int> code = char_to_code(*cp, o.encoding);
    if (!code) {
      skipped.push_back({label, std::string("no code in ") + encoding_name(o.encoding)});
      continue;
    }
    if (!o.codes.test(static_cast<size_t>(*code))) continue;
    if (auto [it, fresh] = seen.emplace(*code, glyphs.size()); !fresh) {
      skipped.push_back(
          {label, "code " + code_name(*code) + " is already " + glyphs[it->second].label});
      continue;
    }
    SourceGlyph g;
    g.code = *code;
    g.label = label;
    g.advance = number_attr(n, "horiz-adv-x", label).value_or(font_advance);
    auto path = parse_path_data(n.attribute("d").value());
    if (!path.ok()) throw Failure{{label, "path data: " + path.error().message}};
    g.subpaths = std::move(path.value());
    for (const SourceSubpath& sp : g.subpaths) {
      if (sp.segments.empty()) continue;
      g.draws = true;
      g.extremes.push_back(sp.start);
      for (const PathSegment& s : sp.segments) extreme_points(s, g.extremes);
    }
    glyphs.push_back(std::move(g));
  }
  std::sort(glyphs.begin(), glyphs.end(), [](auto& a, auto& b) { return a.code < b.code; });
  return glyphs;
}

// The height that becomes the cap height, in the font's units: the capitals' measured one, or
// the declared cap-height (ascent, units-per-em) when there are no capitals, or the median top
// of every glyph when nothing is declared.
struct CapSource {
  double height = 0;
  std::string text;  // what it is, for messages
};

CapSource cap_source(const std::vector<SourceGlyph>& glyphs, const pugi::xml_node& face,
                     std::vector<std::string>& notes) {
  std::vector<GlyphReach> reach;
  for (const SourceGlyph& g : glyphs) {
    if (!g.draws) continue;
    GlyphReach r{g.code, g.extremes[0].y, g.extremes[0].y};
    for (const PathPoint& p : g.extremes) {
      r.lowest = std::min(r.lowest, p.y);
      r.highest = std::max(r.highest, p.y);
    }
    reach.push_back(r);
  }
  const Heights h = measure_heights(reach);
  const std::optional<NumberAttr> declared = number_attr(face, "cap-height", "<font-face>");
  if (h.cap && *h.cap > 0) {
    // As a ratio, so that no size of either overflows.
    const double off = declared ? std::abs(declared->value / *h.cap - 1) : 0;
    if (off > 0.1)
      notes.push_back("the capitals stand " + number_text(*h.cap) +
                      " units tall; the declared cap-height=\"" + declared->text + "\" is " +
                      (off < 1e6 ? number_text(std::round(100 * off)) + " %" : "far") +
                      " off, and the capitals' height is the one scaled to --cap");
    return {*h.cap, "the capitals' height " + number_text(*h.cap)};
  }
  for (const char* name : {"cap-height", "ascent", "units-per-em"})
    if (const auto a = number_attr(face, name, "<font-face>"); a && a->value > 0)
      return {a->value, std::string(name) + "=\"" + a->text + "\""};
  if (h.all_top > 0) return {h.all_top, "the glyphs' median top " + number_text(h.all_top)};
  throw Failure{{"",
                 "<font-face> gives no cap-height (nor ascent or units-per-em) to scale by, "
                 "and no glyph reaches above the base line"}};
}

// The largest cap height at which every glyph fits (those that fit at no cap height left out
// when `ignore_hopeless`); 0 when there is none.
int largest_fitting_cap(const std::vector<SourceGlyph>& glyphs, double cap_height,
                        bool ignore_hopeless) {
  for (int c = kLargestCap; c >= 1; --c) {
    bool all = true;
    for (const SourceGlyph& g : glyphs)
      if (!fits(g, c / cap_height) && !(ignore_hopeless && !fits(g, 1 / cap_height))) {
        all = false;
        break;
      }
    if (all) return c;
  }
  return 0;
}

SvgImport svg_font(const SvgImportOptions& o, std::string_view text) {
  pugi::xml_document doc;
  const pugi::xml_parse_result parsed = doc.load_buffer(text.data(), text.size());
  if (!parsed) {
    size_t line = 1;
    for (ptrdiff_t k = 0; k < parsed.offset && static_cast<size_t>(k) < text.size(); ++k)
      line += text[static_cast<size_t>(k)] == '\n';
    throw Failure{{"line " + std::to_string(line), parsed.description()}};
  }
  const pugi::xml_node font = font_element(doc);
  const pugi::xml_node face = find_element(font, "font-face");
  SvgImport result;
  std::vector<SourceGlyph> glyphs = read_glyphs(font, o, result.skipped);
  if (glyphs.empty()) throw Failure{{"", "no glyph of the chosen codes to import"}};
  const CapSource cap_height = cap_source(glyphs, face, result.notes);
  if (const double unit = 1 / cap_height.height; !std::isfinite(unit) || unit <= 0)
    throw Failure{{"", cap_height.text + " gives no finite scale"}};

  result.cap = o.cap > 0 ? o.cap : largest_fitting_cap(glyphs, cap_height.height, o.skip_unfit);
  if (result.cap == 0) {
    for (const SourceGlyph& g : glyphs)
      if (!fits(g, 1 / cap_height.height))
        throw Failure{{g.label, outside(g, 1 / cap_height.height) +
                                    " even at --cap 1; --skip-unfit leaves out what does not fit"}};
  }
  const double scale = result.cap / cap_height.height;

  std::vector<SourceGlyph> kept;
  for (size_t k = 0; k < glyphs.size(); ++k) {
    const SourceGlyph& g = glyphs[k];
    std::string why = outside(g, scale);
    const bool too_long = why.empty() && fit_points(g, scale) > kMaxGlyphPoints;
    if (too_long)
      why = "its path is too long to follow on the grid (more than " +
            std::to_string(kMaxGlyphPoints) + " points a tenth of a grid unit apart)";
    if (why.empty()) continue;
    if (!too_long) why += " at --cap " + std::to_string(result.cap);
    if (!o.skip_unfit) {
      const int best = too_long ? 0 : largest_fitting_cap(glyphs, cap_height.height, false);
      throw Failure{
          {g.label, why + "; " +
                        (too_long ? std::string()
                         : best ? "the largest --cap that fits is " + std::to_string(best) + ", or "
                                : std::string("no --cap fits, or ")) +
                        "--skip-unfit leaves out what does not fit"}};
    }
    result.skipped.push_back({g.label, why, true});
    glyphs[k].code = -1;  // left out
  }
  for (SourceGlyph& g : glyphs)
    if (g.code >= 0) kept.push_back(std::move(g));
  if (kept.empty())
    throw Failure{{"", "no glyph fits the grid at --cap " + std::to_string(result.cap)}};
  if (kept.front().code > 0x7f)
    throw Failure{{"", "the first code would be " + code_name(kept.front().code) +
                           "; the format needs it to be 0x7f or below (see --codes)"}};

  std::vector<fontfile::GlyphDef> defs;
  for (const SourceGlyph& g : kept) defs.push_back(to_grid(g, scale));
  fontfile::FontDef def = font_of_glyphs(std::move(defs));
  std::string family = face.attribute("font-family").value();
  if (family.empty()) family = font.attribute("id").value();
  const std::string name = family_name(family);
  set_font_names(def, name);
  def.fields.font_major = 1;
  def.fields.min_major = 1;
  def.header.sig = '+';
  set_heights(def, result.cap);
  const std::string& base = o.source_name;
  std::string t =
      utf8_to_bytes("SVG font " + family + " from " + base).value_or("SVG font from " + base);
  std::replace(t.begin(), t.end(), '\x1a', '?');
  def.text = t.substr(0, fontfile::kLastTextEnd);
  result.font = std::move(def);
  return result;
}

}  // namespace

Result<SvgImport> import_svg(std::string_view text, const SvgImportOptions& options) {
  try {
    return svg_font(options, text);
  } catch (const Failure& f) {
    return f.error;
  }
}

Result<fontfile::FontDef> import_svg_font(std::string_view text, const SvgImportOptions& options,
                                          std::vector<std::string>& warnings) {
  Result<SvgImport> r = import_svg(text, options);
  if (!r.ok()) return r.error();
  for (const std::string& n : r.value().notes) warnings.push_back(n);
  for (const SkippedGlyph& s : r.value().skipped)
    warnings.push_back("skipped " + s.glyph + ": " + s.reason);
  return std::move(r.value().font);
}

namespace {

std::string path_data(const std::vector<fontfile::Polyline>& lines, int scale) {
  std::string d;
  for (const auto& line : lines)
    for (size_t k = 0; k < line.size(); ++k) {
      if (!d.empty()) d += ' ';
      d += (k == 0 ? "M " : "L ") + std::to_string(line[k].x * scale) + " " +
           std::to_string(line[k].y * scale);
    }
  return d;
}

int x_height(const fontfile::LoadedFont& font, const Metrics& m) {
  if (const fontfile::Glyph* x = font.glyph('x')) {
    const Box b = glyph_box(*x);
    if (!b.empty && b.y1 > m.base) return b.y1;
  }
  return m.base + (m.cap - m.base) * 2 / 3;
}

}  // namespace

SvgExport export_svg_font(const fontfile::LoadedFont& font, int units, Encoding encoding) {
  SvgExport result;
  const int scale =
      units > 0 ? units
                : std::max(1, static_cast<int>(std::lround(1000.0 / font_metrics(font).height())));
  const Metrics m = font_metrics(font);
  std::string family;
  for (const auto c : font.fields.font_name)
    if (c) family += static_cast<char>(c);
  if (family.empty())
    for (const auto c : font.header.fntname)
      if (c) family += static_cast<char>(c);
  if (family.empty()) family = "skrib";
  family = bytes_to_utf8(family);
  int widest = 0;
  for (const auto& g : font.glyphs) widest = std::max<int>(widest, g.width);

  pugi::xml_document doc;
  auto decl = doc.append_child(pugi::node_declaration);
  decl.append_attribute("version") = "1.0";
  decl.append_attribute("encoding") = "UTF-8";
  auto svg = doc.append_child("svg");
  svg.append_attribute("xmlns") = "http://www.w3.org/2000/svg";
  svg.append_attribute("version") = "1.1";
  auto meta = svg.append_child("metadata");
  meta.text().set(
      ("Converted from a stroked font by strokefont: " + bytes_to_utf8(font.text_bytes())).c_str());
  auto defs = svg.append_child("defs");
  auto f = defs.append_child("font");
  f.append_attribute("id") = family.c_str();
  f.append_attribute("horiz-adv-x") = widest * scale;
  auto face = f.append_child("font-face");
  face.append_attribute("font-family") = family.c_str();
  face.append_attribute("units-per-em") = m.height() * scale;
  face.append_attribute("ascent") = m.cap * scale;
  face.append_attribute("descent") = m.dec * scale;
  face.append_attribute("cap-height") = m.cap * scale;
  face.append_attribute("x-height") = x_height(font, m) * scale;
  auto missing = f.append_child("missing-glyph");
  missing.append_attribute("horiz-adv-x") = missing_advance(m) * scale;
  for (const auto& g : font.glyphs) {
    if (!has_character(g.code, encoding)) {
      result.left_out.push_back(g.code);
      continue;
    }
    auto glyph = f.append_child("glyph");
    const char32_t cp = *code_to_char(g.code, encoding);
    glyph.append_attribute("unicode") = utf8_of(cp).c_str();
    glyph.append_attribute("glyph-name") = glyph_name(cp).c_str();
    glyph.append_attribute("horiz-adv-x") = g.width * scale;
    const std::string d = path_data(fontfile::glyph_lines(g.strokes), scale);
    if (!d.empty()) glyph.append_attribute("d") = d.c_str();
  }
  std::ostringstream out;
  doc.save(out, "  ", pugi::format_default, pugi::encoding_utf8);
  result.svg = out.str();
  return result;
}

std::string left_out_warning(const SvgExport& e, Encoding encoding) {
  if (e.left_out.empty()) return {};
  std::string codes;
  for (const int c : e.left_out) codes += (codes.empty() ? "" : ", ") + code_name(c);
  const std::string which =
      encoding == Encoding::Latin1
          ? "codes below 0x20 and 0x7f have no character"
          : std::string("codes without a character in ") + encoding_name(encoding) + " have none";
  return which + " in an SVG font; left out: " + codes;
}

}  // namespace formats
