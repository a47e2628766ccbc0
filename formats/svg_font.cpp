#include "formats/svg_font.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <optional>
#include <pugixml.hpp>
#include <sstream>

#include "fontfile/lines.h"
#include "formats/encoding.h"
#include "formats/glyph_names.h"
#include "formats/metrics.h"
#include "formats/svg_path.h"
#include "formats/text.h"

namespace formats {

namespace {

constexpr double kToleranceInGridUnits = 0.25;

struct Failure {
  Error error;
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

fontfile::FontDef svg_font(const SvgImportOptions& o, std::string_view text,
                           std::vector<std::string>& warnings) {
  pugi::xml_document doc;
  const pugi::xml_parse_result parsed = doc.load_buffer(text.data(), text.size());
  if (!parsed) {
    size_t line = 1;
    for (ptrdiff_t k = 0; k < parsed.offset && static_cast<size_t>(k) < text.size(); ++k)
      line += text[static_cast<size_t>(k)] == '\n';
    throw Failure{{"line " + std::to_string(line), parsed.description()}};
  }
  const pugi::xml_node font = find_element(doc, "font");
  if (!font) throw Failure{{"", "no <font> element: not an SVG font"}};
  const pugi::xml_node face = find_element(font, "font-face");
  std::optional<double> cap_height = number_attr(face, "cap-height");
  if (!cap_height || *cap_height <= 0) cap_height = number_attr(face, "ascent");
  if (!cap_height || *cap_height <= 0) cap_height = number_attr(face, "units-per-em");
  if (!cap_height || *cap_height <= 0)
    throw Failure{{"", "<font-face> gives no cap-height (nor ascent or units-per-em) to scale by"}};
  const double font_advance = number_attr(font, "horiz-adv-x").value_or(0);
  const int lo = o.first, hi = o.last;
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
      warnings.push_back("skipped " + label + ": not one character of code 0 to 255");
      continue;
    }
    const int code = static_cast<unsigned char>((*bytes)[0]);
    if (code < lo || code > hi) continue;
    if (auto [it, fresh] = seen.emplace(code, label); !fresh) {
      warnings.push_back("skipped " + label + ": code " + code_name(code) + " is already " +
                         it->second);
      continue;
    }
    SourceGlyph g;
    g.code = code;
    g.label = label;
    g.advance = number_attr(n, "horiz-adv-x").value_or(font_advance);
    const PathResult path = parse_path(n.attribute("d").value(), kToleranceInGridUnits / scale);
    if (!path.ok()) throw Failure{{label, "path data: " + path.error}};
    g.subpaths = path.subpaths;
    glyphs.push_back(std::move(g));
  }
  if (glyphs.empty()) throw Failure{{"", "no glyph of code 0 to 255 to import"}};
  std::sort(glyphs.begin(), glyphs.end(), [](auto& a, auto& b) { return a.code < b.code; });
  if (glyphs.front().code > 0x7f)
    throw Failure{{"", "the first code would be " + code_name(glyphs.front().code) +
                           "; the format needs it to be 0x7f or below (see --first)"}};

  for (const SourceGlyph& g : glyphs) {
    const std::string why = outside(g, scale);
    if (why.empty()) continue;
    int fits = 0;
    for (int c = o.cap - 1; c >= 1 && fits == 0; --c) {
      bool all = true;
      for (const SourceGlyph& h : glyphs) all = all && outside(h, c / *cap_height).empty();
      if (all) fits = c;
    }
    throw Failure{{g.label, why + " at --cap " + std::to_string(o.cap) + "; " +
                                (fits ? "the largest --cap that fits is " + std::to_string(fits)
                                      : std::string("no --cap fits"))}};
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
  set_font_names(def, name);
  def.fields.font_major = 1;
  def.fields.min_major = 1;
  def.header.sig = '+';
  def.header.org_to_cap = static_cast<int8_t>(o.cap);
  const double descent = std::abs(number_attr(face, "descent").value_or(0)) * scale;
  def.header.org_to_dec = static_cast<int8_t>(-std::min(128L, std::lround(descent)));
  const std::string& base = o.source_name;
  std::string t =
      utf8_to_bytes("SVG font " + family + " from " + base).value_or("SVG font from " + base);
  std::replace(t.begin(), t.end(), '\x1a', '?');
  def.text = t.substr(0, fontfile::kLastTextEnd);
  return def;
}

}  // namespace

Result<fontfile::FontDef> import_svg_font(std::string_view text, const SvgImportOptions& options,
                                          std::vector<std::string>& warnings) {
  try {
    return svg_font(options, text, warnings);
  } catch (const Failure& f) {
    return f.error;
  }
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
