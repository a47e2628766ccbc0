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

#include "fontfile/grid.h"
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
    fail(Error{where,
               std::string(name) + "=\"" + a.value() + "\" lies beyond the range of numbers"});
  return NumberAttr{v, a.value()};
}

// The metadata an SVG font that strokefont wrote opens with, before the grid unit it was drawn
// at: "Converted from a stroked font by strokefont at 45 units a grid unit: TEXT".
constexpr std::string_view kWrittenHere = "Converted from a stroked font by strokefont";
constexpr std::string_view kAtUnits = " at ";
constexpr std::string_view kUnitsAGridUnit = " units a grid unit: ";

// The grid unit, in the file's units, of an SVG font strokefont wrote; std::nullopt for another
// file (or one written before the unit was named).
std::optional<double> written_grid_unit(const pugi::xml_document& doc) {
  const pugi::xml_node meta = find_element(doc, "metadata");
  const std::string_view text = meta ? meta.child_value() : "";
  if (text.substr(0, kWrittenHere.size()) != kWrittenHere) return std::nullopt;
  const std::string_view rest = text.substr(kWrittenHere.size());
  if (rest.substr(0, kAtUnits.size()) != kAtUnits) return std::nullopt;
  const std::string_view number = rest.substr(kAtUnits.size());
  const size_t end = number.find(kUnitsAGridUnit);
  if (end == std::string_view::npos || end == 0 || end > 9) return std::nullopt;
  int unit = 0;
  for (const char c : number.substr(0, end)) {
    if (c < '0' || c > '9') return std::nullopt;
    unit = unit * 10 + (c - '0');
  }
  if (unit <= 0) return std::nullopt;
  return unit;
}

// The font text a file strokefont wrote keeps in its metadata, behind the line's opening words
// and grid unit; empty for another file.
std::string written_text(const pugi::xml_document& doc) {
  const pugi::xml_node meta = find_element(doc, "metadata");
  const std::string_view text = meta ? meta.child_value() : "";
  if (text.substr(0, kWrittenHere.size()) != kWrittenHere) return {};
  const size_t units = text.find(kUnitsAGridUnit);
  if (units != std::string_view::npos)
    return std::string(text.substr(units + kUnitsAGridUnit.size()));
  // Written before the grid unit was named: the text follows the opening words' colon.
  const size_t colon = text.find(": ");
  return colon == std::string_view::npos ? std::string() : std::string(text.substr(colon + 2));
}

pugi::xml_node font_element(const pugi::xml_document& doc) {
  const pugi::xml_node font = find_element(doc, "font");
  if (!font) fail(Error{"", "no <font> element: not an SVG font"});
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
    const NumberAttr advance = number_attr(n, "horiz-adv-x", label).value_or(font_advance);
    g.advance = advance.value;
    g.advance_text = "horiz-adv-x " + advance.text;
    auto path = parse_path_data(n.attribute("d").value());
    if (!path.ok()) fail(Error{label, "path data: " + path.error().says});
    for (SourceSubpath& sp : path.value()) g.add(std::move(sp));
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
  const Heights h = source_heights(glyphs);
  const std::optional<NumberAttr> declared = number_attr(face, "cap-height", "<font-face>");
  if (h.cap && *h.cap > 0) {
    // As a ratio, so that no size of either overflows.
    const double off = declared ? std::abs(declared->value / *h.cap - 1) : 0;
    if (off > 0.1)
      notes.push_back("the capitals stand " + number_text(*h.cap) +
                      " units tall; the declared cap-height=\"" + declared->text + "\" is " +
                      (off < 1e6 ? number_text(std::round(100 * off)) + " %" : "far") +
                      " off, and the capitals' height is the one scaled to the cap height");
    return {*h.cap, "the capitals' height " + number_text(*h.cap)};
  }
  for (const char* name : {"cap-height", "ascent", "units-per-em"})
    if (const auto a = number_attr(face, name, "<font-face>"); a && a->value > 0)
      return {a->value, std::string(name) + "=\"" + a->text + "\""};
  if (h.all_top > 0) return {h.all_top, "the glyphs' median top " + number_text(h.all_top)};
  fail(Error{"",
             "<font-face> gives no cap-height (nor ascent or units-per-em) to scale by, "
             "and no glyph reaches above the base line"});
}

// The declared cap-height as the height that becomes the cap height.
CapSource declared_cap(const pugi::xml_node& face) {
  const auto a = number_attr(face, "cap-height", "<font-face>");
  if (!a || !(a->value > 0))
    fail(Error{"",
               "<font-face> declares no cap-height above 0 for " + setting("heights", "declared")});
  return {a->value, "cap-height=\"" + a->text + "\""};
}

// A guide line of the file's font-face on the grid: its value times the scale, rounded.
std::optional<int8_t> declared_line(const pugi::xml_node& face, const char* name, double scale) {
  const auto a = number_attr(face, name, "<font-face>");
  if (!a) return std::nullopt;
  return static_cast<int8_t>(fontfile::clamp_to_width(a->value * scale));
}

SvgImport svg_font(const SvgImportOptions& o, std::string_view text) {
  pugi::xml_document doc;
  const pugi::xml_parse_result parsed = doc.load_buffer(text.data(), text.size());
  if (!parsed) {
    size_t line = 1;
    for (ptrdiff_t k = 0; k < parsed.offset && static_cast<size_t>(k) < text.size(); ++k)
      line += text[static_cast<size_t>(k)] == '\n';
    fail(Error{"line " + std::to_string(line), parsed.description()});
  }
  const pugi::xml_node font = font_element(doc);
  const pugi::xml_node face = find_element(font, "font-face");
  SvgImport result;
  std::vector<SourceGlyph> glyphs = read_glyphs(font, o, result.skipped);
  if (glyphs.empty()) fail(Error{"", "no glyph of the chosen codes to import"});
  const std::optional<double> grid_unit = written_grid_unit(doc);
  const bool declared =
      o.heights == SvgHeights::Declared || (o.heights == SvgHeights::Auto && grid_unit.has_value());
  const CapSource cap_height =
      declared ? declared_cap(face) : cap_source(glyphs, face, result.notes);
  if (const double unit = 1 / cap_height.height; !std::isfinite(unit) || unit <= 0)
    fail(Error{"", cap_height.text + " gives no finite scale"});
  int cap = o.cap;
  if (declared && o.own_grid && grid_unit) {
    const double own = std::round(cap_height.height / *grid_unit);
    if (own >= kMinImportCap && own <= kMaxImportCap) cap = static_cast<int>(own);
  }

  Result<FittedGlyphs> fitted = fit_glyphs(std::move(glyphs), cap_height.height, cap, o.skip_unfit);
  if (!fitted.ok()) fail(fitted.error());
  result.cap = fitted.value().cap;
  for (SkippedGlyph& s : fitted.value().skipped) result.skipped.push_back(std::move(s));
  std::string family = face.attribute("font-family").value();
  if (family.empty()) family = font.attribute("id").value();
  const std::string& base = o.source_name;
  Result<fontfile::FontDef> def =
      imported_font(std::move(fitted.value()), family, import_text("SVG font", family, base),
                    import_text("SVG font", "", base), o.encoding);
  if (!def.ok()) fail(def.error());
  result.font = std::move(def.value());
  // The base line is where the file's y = 0 lies, as the SVG font format has it, unless the
  // font-face's alphabetic baseline says otherwise; the declared descender line when asked.
  const double scale = result.cap / cap_height.height;
  fontfile::HEADER& h = result.font.header;
  h.org_to_base = declared_line(face, "alphabetic", scale).value_or(0);
  if (declared)
    if (const auto dec = declared_line(face, "descent", scale))
      h.org_to_dec = std::min<int8_t>(*dec, 0);
  return result;
}

}  // namespace

Encoding svg_font_encoding(std::string_view svg, std::optional<Encoding> given,
                           std::vector<Says>& notes) {
  pugi::xml_document doc;
  // A file that does not parse records nothing; the import says why it cannot be read.
  if (!doc.load_buffer(svg.data(), svg.size())) return given.value_or(Encoding::Latin1);
  const std::string text = written_text(doc);
  const auto line = encoding_line(text);
  const Result<Encoding> recorded =
      line ? find_encoding(line->name) : Result<Encoding>(Error{"", "none recorded"});
  if (!recorded.ok()) return font_encoding(text, given, notes);  // says a line that names none
  const std::string records = "the file records the font's Encoding: " + valid_utf8(line->name);
  if (!given)
    notes.push_back(records + "; its glyphs become the codes of " +
                    encoding_name(recorded.value()) + ", as the font had them");
  else if (*given != recorded.value())
    notes.push_back(records + "; " + setting("encoding", encoding_name(*given)) +
                    " is used instead");
  return given.value_or(recorded.value());
}

std::optional<SvgHeights> svg_heights_named(std::string_view text) {
  if (text == "auto") return SvgHeights::Auto;
  if (text == "declared") return SvgHeights::Declared;
  if (text == "measured") return SvgHeights::Measured;
  return std::nullopt;
}

Result<SvgImport> import_svg(std::string_view text, const SvgImportOptions& options) {
  return caught([&] { return svg_font(options, text); });
}

Result<fontfile::FontDef> import_svg_font(std::string_view text, const SvgImportOptions& options,
                                          std::vector<std::string>& warnings) {
  Result<SvgImport> r = import_svg(text, options);
  if (!r.ok()) return r.error();
  for (const std::string& n : r.value().notes) warnings.push_back(n);
  for (const SkippedGlyph& s : r.value().skipped)
    warnings.push_back(("skipped " + s.glyph + ": " + s.reason).text());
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
  meta.text().set((std::string(kWrittenHere) + std::string(kAtUnits) + std::to_string(scale) +
                   std::string(kUnitsAGridUnit) + bytes_to_utf8(font.text_bytes()))
                      .c_str());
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
  // The glyphs keep their grid's Y: the base line stands where the header puts it.
  face.append_attribute("alphabetic") = m.base * scale;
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
  return left_out_warning(e.left_out, encoding, "an SVG font");
}

}  // namespace formats
