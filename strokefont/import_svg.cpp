// strokefont import-svg SVG -o FONT: a font from a single-line SVG font made elsewhere.
#include <memory>
#include <optional>

#include "fontfile/writer.h"
#include "formats/code_choice.h"
#include "formats/svg_font.h"
#include "formats/text.h"
#include "strokefont/common.h"
#include "strokefont/encoding_option.h"
#include "strokefont/subcommands.h"

namespace strokefont {

namespace {

struct ImportSvgOptions {
  std::string svg, out;
  std::string cap = "21";
  std::optional<std::string> codes;
  std::string first, last;
  bool skip_unfit = false;
  bool verbose = false;
  formats::Encoding encoding = formats::Encoding::Latin1;
};

std::string base_name(const std::string& path) {
  return path.substr(path.rfind('/') + 1);
}

// "imported 94 glyphs, skipped 3; left out as not fitting: glyph ';' (...), ..."
std::string summary(const formats::SvgImport& r, bool auto_cap) {
  size_t unfit = 0;
  std::string names;
  for (const formats::SkippedGlyph& s : r.skipped)
    if (s.unfit) names += (unfit++ ? ", " : "") + s.glyph;
  const size_t n = r.font.glyphs.size();
  std::string line = "imported " + std::to_string(n) + (n == 1 ? " glyph" : " glyphs") +
                     (auto_cap ? " at --cap " + std::to_string(r.cap) : "") + ", skipped " +
                     std::to_string(r.skipped.size());
  if (unfit) line += "; left out as not fitting the grid: " + names;
  return line;
}

int run_import_svg(const ImportSvgOptions& o) {
  if (!output_allowed(o.out, kFontOutput, {o.svg})) return kStatusFailed;
  formats::SvgImportOptions options;
  options.source_name = base_name(o.svg);
  options.skip_unfit = o.skip_unfit;
  options.encoding = o.encoding;
  const auto cap = formats::svg_cap_named(o.cap);
  const auto codes =
      cap.ok() ? formats::chosen_codes(o.codes, o.first, o.last, o.encoding) : cap.error();
  if (!codes.ok()) {
    usage_error("--" + codes.error().text());
    return kStatusFailed;
  }
  options.cap = cap.value();
  options.codes = codes.value();
  const auto text = read_text_file(o.svg);
  if (!text) return kStatusFailed;
  const auto imported = formats::import_svg(*text, options);
  if (!imported.ok()) {
    error(o.svg, imported.error().text());
    return kStatusFailed;
  }
  const formats::SvgImport& r = imported.value();
  const auto written = fontfile::write_font(r.font);
  if (!written.ok()) {
    error(o.svg, written.error().text());
    return kStatusFailed;
  }
  if (!write_output(o.out, written->bytes)) return kStatusFailed;
  for (const std::string& n : r.notes) error(o.svg, n);
  if (o.verbose)
    for (const formats::SkippedGlyph& s : r.skipped)
      error(o.svg, "skipped " + s.glyph + ": " + s.reason);
  error(o.svg, summary(r, options.cap == 0));
  for (const formats::SkippedGlyph& s : r.skipped)
    if (s.unfit) return kStatusOutOfLimits;
  return kStatusOk;
}

}  // namespace

Runner add_import_svg(CLI::App& app) {
  auto o = std::make_shared<ImportSvgOptions>();
  CLI::App* sub = app.add_subcommand("import-svg", "Make a font from a single-line SVG font");
  sub->add_option("SVG", o->svg, "the SVG font file")->required();
  sub->add_option("-o,--output", o->out, "the font file to write; - is standard output")
      ->required();
  sub->add_option("--cap", o->cap,
                  "grid units the capitals' measured height becomes (1 to 63, default 21), or "
                  "auto: the largest at which every glyph fits")
      ->option_text("N|auto");
  sub->add_option("--codes", o->codes,
                  "the codes to import: codes and ranges, each a character, 0xNN or a number "
                  "(0x20-0x7e,0xe9)");
  sub->add_option("--first", o->first,
                  "the lowest code to import (the same as --codes FIRST-LAST)");
  sub->add_option("--last", o->last, "the highest code to import");
  sub->add_flag("--skip-unfit", o->skip_unfit,
                "leave out the glyphs that do not fit the grid and name them (status 2)");
  sub->add_flag("-v,--verbose", o->verbose, "name every glyph skipped, and why");
  add_encoding_option(sub, o->encoding);
  sub->footer(
      "Examples:\n"
      "  strokefont export-svg /usr/share/skrib/sans.skf -o sans.svg\n"
      "  strokefont import-svg sans.svg -o sans-again.skf --cap auto\n"
      "  strokefont import-svg sans.svg -o part.skf --codes 0x20-0x7e,0xe9 --encoding cp1252 "
      "--skip-unfit\n\n"
      "The cap, base and descender lines are measured from the glyphs (the median top and\n"
      "bottom of A-Z, the lowest point of a-z); the declared cap-height counts only when there\n"
      "are no capitals. Curves and arcs are set on the grid points that follow them most\n"
      "closely; Z closes with a line, and a subpath that shrinks to one point stays a dot.\n"
      "The last line says how many glyphs were imported and skipped; status 2 when\n"
      "--skip-unfit left glyphs out.");
  return [o] { return run_import_svg(*o); };
}

}  // namespace strokefont
