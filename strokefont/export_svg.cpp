// strokefont export-svg FONT -o OUT.svg [--units N]: the font as an SVG font, one glyph a
// defined code, its strokes as open polylines in font units with Y upward.
#include <cmath>
#include <memory>
#include <pugixml.hpp>
#include <sstream>

#include "fontfile/lines.h"
#include "strokefont/common.h"
#include "strokefont/glyph_names.h"
#include "strokefont/layout.h"
#include "strokefont/subcommands.h"

namespace strokefont {

namespace {

struct ExportSvgOptions {
  std::string font, out;
  int units = 0;  // font units a grid unit; 0: 1000 over the descender-to-cap distance
};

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

std::string unicode_of(int code) {
  return bytes_to_utf8(std::string(1, static_cast<char>(code)));
}

int x_height(const fontfile::LoadedFont& font, const Metrics& m) {
  if (const fontfile::Glyph* x = font.glyph('x')) {
    const Box b = glyph_box(*x);
    if (!b.empty && b.y1 > m.base) return b.y1;
  }
  return m.base + (m.cap - m.base) * 2 / 3;
}

std::string svg_font(const fontfile::LoadedFont& font, int scale, std::vector<int>& left_out) {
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
    if (g.code < 0x20 || g.code == 0x7f) {
      left_out.push_back(g.code);
      continue;
    }
    auto glyph = f.append_child("glyph");
    glyph.append_attribute("unicode") = unicode_of(g.code).c_str();
    glyph.append_attribute("glyph-name") = glyph_name(g.code).c_str();
    glyph.append_attribute("horiz-adv-x") = g.width * scale;
    const std::string d = path_data(fontfile::glyph_lines(g.strokes), scale);
    if (!d.empty()) glyph.append_attribute("d") = d.c_str();
  }
  std::ostringstream out;
  doc.save(out, "  ", pugi::format_default, pugi::encoding_utf8);
  return out.str();
}

int run_export_svg(const ExportSvgOptions& o) {
  const auto font = load_font_file(o.font);
  if (!font) return kStatusFailed;
  warn_limits(o.font, *font);
  const int scale =
      o.units > 0
          ? o.units
          : std::max(1, static_cast<int>(std::lround(1000.0 / font_metrics(*font).height())));
  std::vector<int> left_out;
  const std::string svg = svg_font(*font, scale, left_out);
  if (!left_out.empty()) {
    std::string codes;
    for (const int c : left_out) codes += (codes.empty() ? "" : ", ") + code_name(c);
    error(o.font, "codes below 0x20 and 0x7f have no character in an SVG font; left out: " + codes);
  }
  if (!write_output(o.out, svg)) return kStatusFailed;
  return font->within_limits() ? kStatusOk : kStatusOutOfLimits;
}

}  // namespace

Runner add_export_svg(CLI::App& app) {
  auto o = std::make_shared<ExportSvgOptions>();
  CLI::App* sub = app.add_subcommand(
      "export-svg", "Write the font as an SVG font for plotter and engraver tools");
  sub->add_option("FONT", o->font, "the font file (.skf)")->required();
  sub->add_option("-o,--output", o->out, "the SVG file; - is standard output")->required();
  sub->add_option("--units", o->units,
                  "font units a grid unit (default: 1000 over the distance from the descender "
                  "line to the cap line)")
      ->check(CLI::Range(1, 10000));
  sub->footer(
      "Example:\n  strokefont export-svg samples/sans.skf -o sans.svg\n\n"
      "One <glyph> a defined code, its strokes as M and L commands; \"Do Scan\" draws nothing and "
      "is left out.");
  return [o] { return run_export_svg(*o); };
}

}  // namespace strokefont
