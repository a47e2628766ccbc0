// strokefont import-svg SVG -o FONT: a font from a single-line SVG font made elsewhere.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <pugixml.hpp>

#include "fontfile/writer.h"
#include "strokefont/common.h"
#include "strokefont/layout.h"
#include "strokefont/subcommands.h"
#include "strokefont/svg_path.h"

namespace strokefont {

namespace {

constexpr double kToleranceInGridUnits = 0.25;

struct ImportSvgOptions {
  std::string svg, out;
  int cap = 21;
  std::string first, last;
};

struct Failure {
  std::string message;
};

std::string local_name(const pugi::xml_node& n) {
  const std::string name = n.name();
  const size_t colon = name.find(':');
  return colon == std::string::npos ? name : name.substr(colon + 1);
}

pugi::xml_node find_element(const pugi::xml_node& from, const char* name) {
  for (pugi::xml_node n : from.children()) {
    if (n.type() != pugi::node_element) continue;
    if (local_name(n) == name) return n;
    if (pugi::xml_node found = find_element(n, name)) return found;
  }
  return {};
}

std::optional<double> number_attr(const pugi::xml_node& n, const char* name) {
  const pugi::xml_attribute a = n.attribute(name);
  if (!a) return std::nullopt;
  char* end = nullptr;
  const double v = std::strtod(a.value(), &end);
  if (end == a.value() || !std::isfinite(v)) return std::nullopt;
  return v;
}

// A code given on the command line: one character, 0xNN, or a decimal number.
int code_arg(const std::string& s, const char* option) {
  if (s.size() == 1) return static_cast<unsigned char>(s[0]);
  char* end = nullptr;
  const long v = std::strtol(s.c_str(), &end, 0);
  if (s.empty() || *end != 0 || v < 0 || v > 255)
    throw Failure{std::string(option) + " " + s + " is not a code (a character, 0xNN or 0 to 255)"};
  return static_cast<int>(v);
}

struct SourceGlyph {
  int code = 0;
  std::string label;  // how messages name it
  double advance = 0;
  std::vector<Subpath> subpaths;
};

// The glyph's points on the grid: rounded, consecutive duplicates dropped, and a subpath that
// shrinks to one point kept as a dot.
fontfile::GlyphDef to_grid(const SourceGlyph& g, double scale) {
  fontfile::GlyphDef out;
  out.code = g.code;
  for (const Subpath& sp : g.subpaths) {
    if (sp.size() < 2) continue;  // a move-to alone draws nothing
    std::vector<fontfile::Point> pts;
    for (const PathPoint& p : sp) {
      const fontfile::Point q{static_cast<int>(std::lround(p.x * scale)),
                              static_cast<int>(std::lround(p.y * scale))};
      if (pts.empty() || !(pts.back() == q)) pts.push_back(q);
    }
    if (pts.size() == 1) pts.push_back(pts[0]);
    for (size_t k = 0; k < pts.size(); ++k)
      out.strokes.push_back({static_cast<int8_t>(k == 0 ? 2 : 3), static_cast<int16_t>(pts[k].x),
                             static_cast<int16_t>(pts[k].y)});
  }
  out.strokes.push_back({0, 0, 0});
  return out;
}

// What of a glyph lies outside the grid or the width range at this scale; empty when it fits.
std::string outside(const SourceGlyph& g, double scale) {
  const long w = std::lround(g.advance * scale);
  if (w < -128 || w > 127) return "width " + std::to_string(w) + " lies outside -128..127";
  for (const Subpath& sp : g.subpaths)
    for (const PathPoint& p : sp) {
      const long x = std::lround(p.x * scale), y = std::lround(p.y * scale);
      if (x < -64 || x > 63 || y < -64 || y > 63)
        return "point " + std::to_string(x) + "," + std::to_string(y) + " lies outside -64..63";
    }
  return {};
}

std::string family_name(const std::string& family) {
  std::string name;
  for (const char c : family)
    if (std::isalnum(static_cast<unsigned char>(c)) && name.size() < 4)
      name += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return name;
}

fontfile::FontDef svg_font(const ImportSvgOptions& o, const std::string& text) {
  pugi::xml_document doc;
  const pugi::xml_parse_result parsed = doc.load_buffer(text.data(), text.size());
  if (!parsed) {
    size_t line = 1;
    for (ptrdiff_t k = 0; k < parsed.offset && static_cast<size_t>(k) < text.size(); ++k)
      line += text[static_cast<size_t>(k)] == '\n';
    throw Failure{"line " + std::to_string(line) + ": " + parsed.description()};
  }
  const pugi::xml_node font = find_element(doc, "font");
  if (!font) throw Failure{"no <font> element: not an SVG font"};
  const pugi::xml_node face = find_element(font, "font-face");
  std::optional<double> cap_height = number_attr(face, "cap-height");
  if (!cap_height || *cap_height <= 0) cap_height = number_attr(face, "ascent");
  if (!cap_height || *cap_height <= 0) cap_height = number_attr(face, "units-per-em");
  if (!cap_height || *cap_height <= 0)
    throw Failure{"<font-face> gives no cap-height (nor ascent or units-per-em) to scale by"};
  const double font_advance = number_attr(font, "horiz-adv-x").value_or(0);
  const int lo = o.first.empty() ? 0 : code_arg(o.first, "--first");
  const int hi = o.last.empty() ? 255 : code_arg(o.last, "--last");
  const double scale = o.cap / *cap_height;

  std::vector<SourceGlyph> glyphs;
  std::map<int, std::string> seen;
  for (pugi::xml_node n : font.children()) {
    if (local_name(n) != "glyph") continue;
    const std::string unicode = n.attribute("unicode").value();
    const std::string name = n.attribute("glyph-name").value();
    const std::string label =
        "glyph " + (name.empty() ? "" : "'" + name + "' ") + "(unicode \"" + unicode + "\")";
    const auto bytes = utf8_to_bytes(unicode);
    if (!bytes || bytes->size() != 1) {
      error(o.svg, "skipped " + label + ": not one character of code 0 to 255");
      continue;
    }
    const int code = static_cast<unsigned char>((*bytes)[0]);
    if (code < lo || code > hi) continue;
    if (auto [it, fresh] = seen.emplace(code, label); !fresh) {
      error(o.svg, "skipped " + label + ": code " + code_name(code) + " is already " + it->second);
      continue;
    }
    SourceGlyph g;
    g.code = code;
    g.label = label;
    g.advance = number_attr(n, "horiz-adv-x").value_or(font_advance);
    const PathResult path = parse_path(n.attribute("d").value(), kToleranceInGridUnits / scale);
    if (!path.ok()) throw Failure{label + ": path data: " + path.error};
    g.subpaths = path.subpaths;
    glyphs.push_back(std::move(g));
  }
  if (glyphs.empty()) throw Failure{"no glyph of code 0 to 255 to import"};
  std::sort(glyphs.begin(), glyphs.end(), [](auto& a, auto& b) { return a.code < b.code; });
  if (glyphs.front().code > 0x7f)
    throw Failure{"the first code would be " + code_name(glyphs.front().code) +
                  "; the format needs it to be 0x7f or below (see --first)"};

  for (const SourceGlyph& g : glyphs) {
    const std::string why = outside(g, scale);
    if (why.empty()) continue;
    int fits = 0;
    for (int c = o.cap - 1; c >= 1 && fits == 0; --c) {
      bool all = true;
      for (const SourceGlyph& h : glyphs) all = all && outside(h, c / *cap_height).empty();
      if (all) fits = c;
    }
    throw Failure{g.label + ": " + why + " at --cap " + std::to_string(o.cap) + "; " +
                  (fits ? "the largest --cap that fits is " + std::to_string(fits)
                        : std::string("no --cap fits"))};
  }

  std::vector<fontfile::GlyphDef> defs;
  for (const SourceGlyph& g : glyphs) {
    fontfile::GlyphDef d = to_grid(g, scale);
    d.width = static_cast<int8_t>(std::lround(g.advance * scale));
    defs.push_back(std::move(d));
  }
  fontfile::FontDef def = font_of_glyphs(std::move(defs));
  std::string family = face.attribute("font-family").value();
  if (family.empty()) family = font.attribute("id").value();
  const std::string name = family_name(family);
  std::copy(name.begin(), name.end(), def.fields.font_name.begin());
  std::copy(name.begin(), name.end(), def.header.fntname.begin());
  def.fields.font_major = 1;
  def.fields.min_major = 1;
  def.header.sig = '+';
  def.header.org_to_cap = static_cast<int8_t>(o.cap);
  const double descent = std::abs(number_attr(face, "descent").value_or(0)) * scale;
  def.header.org_to_dec = static_cast<int8_t>(-std::min(128L, std::lround(descent)));
  std::string base = o.svg.substr(o.svg.rfind('/') + 1);
  std::string t =
      utf8_to_bytes("SVG font " + family + " from " + base).value_or("SVG font from " + base);
  std::replace(t.begin(), t.end(), '\x1a', '?');
  def.text = t.substr(0, fontfile::kLastTextEnd);
  return def;
}

int run_import_svg(const ImportSvgOptions& o) {
  const auto text = read_text_file(o.svg);
  if (!text) return kStatusFailed;
  try {
    const fontfile::WriteResult r = fontfile::write_font(svg_font(o, *text));
    if (!r.ok()) throw Failure{r.error};
    return write_output(o.out, r.bytes) ? kStatusOk : kStatusFailed;
  } catch (const Failure& f) {
    error(o.svg, f.message);
    return kStatusFailed;
  }
}

}  // namespace

Runner add_import_svg(CLI::App& app) {
  auto o = std::make_shared<ImportSvgOptions>();
  CLI::App* sub = app.add_subcommand("import-svg", "Make a font from a single-line SVG font");
  sub->add_option("SVG", o->svg, "the SVG font file")->required();
  sub->add_option("-o,--output", o->out, "the font file to write; - is standard output")
      ->required();
  sub->add_option("--cap", o->cap, "grid units the font's cap-height becomes (default 21)")
      ->check(CLI::Range(1, 63));
  sub->add_option("--first", o->first, "the lowest code to import: a character, 0xNN or a number");
  sub->add_option("--last", o->last, "the highest code to import");
  sub->footer(
      "Example:\n  strokefont import-svg EMSReadability.svg -o ems.skf --cap 20\n\n"
      "Curves are flattened to within a quarter grid unit and Z closes with a line; points are\n"
      "rounded to the grid, and a subpath that shrinks to one point stays a dot.");
  return [o] { return run_import_svg(*o); };
}

}  // namespace strokefont
