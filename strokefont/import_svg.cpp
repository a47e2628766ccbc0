// strokefont import-svg SVG -o FONT: a font from a single-line SVG font made elsewhere.
#include <map>
#include <memory>

#include "formats/file_kind.h"
#include "formats/svg_font.h"
#include "strokefont/common.h"
#include "strokefont/encoding_option.h"
#include "strokefont/import_options.h"
#include "strokefont/subcommands.h"

namespace strokefont {

namespace {

// The option parser writes straight into these members through references, and the runner reads
// them later, so one object has to live from add_import_svg to the run. cap_given is not an option
// itself: the runner fills it from the parser's count of --cap.
struct ImportSvgOptions {
  std::string svg, out;
  ImportOptions import;
  formats::SvgHeights heights = formats::SvgHeights::Auto;
  bool cap_given = false;
};

// Takes its options by value because it overwrites the encoding with the one it settles on. Each
// step that fails returns kStatusFailed at once, and finish_import is reached only with a font
// that was read successfully.
int run_import_svg(ImportSvgOptions o) {
  if (!output_allowed(o.out, kFontOutput, {o.svg})) return kStatusFailed;
  const auto text = read_text_file(o.svg);
  if (!text) return kStatusFailed;
  // An XML file whose root lies past its first bytes may still be an SVG font: the parser says.
  const std::string_view head = std::string_view(*text).substr(0, 512);
  // Two chances to pass: the first 512 bytes look like XML, or is_kind accepts the file as SVG.
  // The second test runs only when the first one fails, so plain XML goes through to the parser
  // unremarked. A file shorter than 512 bytes is taken whole.
  if (formats::file_kind(head) != formats::FileKind::Xml &&
      !is_kind(o.svg, head, formats::FileKind::Svg))
    return kStatusFailed;
  // The code page before the codes: --codes names characters in it.
  std::vector<formats::Says> notes;
  // The resolved encoding replaces the option itself, so import_choice, the import options and
  // finish_import below all work with the same code page. The notes are held back and said only
  // once import_choice has succeeded.
  o.import.encoding = formats::svg_font_encoding(*text, given_encoding(o.import.encoding), notes);
  const auto choice = import_choice(o.import);
  if (!choice) return kStatusFailed;
  say_encoding_notes(o.svg, notes);
  formats::SvgImportOptions options;
  options.source_name = base_name(o.svg);
  options.skip_unfit = o.import.skip_unfit;
  options.encoding = o.import.encoding;
  options.cap = choice->cap;
  options.heights = o.heights;
  // This depends on whether --cap was typed, not on its value: giving the option turns the file's
  // own grid off even if the value equals the default.
  options.own_grid = !o.cap_given;
  options.codes = choice->codes;
  const auto imported = formats::import_svg(*text, options);
  if (!imported.ok()) {
    error(o.svg, error_text(imported.error()));
    return kStatusFailed;
  }
  const formats::SvgImport& r = imported.value();
  // r refers into imported, which lives until this function returns, so it must not be kept beyond
  // this call.
  return finish_import(o.svg, o.out, {r.font, r.cap, r.skipped, r.notes}, o.import);
}

}  // namespace

Runner add_import_svg(CLI::App& app) {
  auto o = std::make_shared<ImportSvgOptions>();
  CLI::App* sub = app.add_subcommand("import-svg", "Make a font from a single-line SVG font");
  sub->add_option("SVG", o->svg, "the SVG font file")->required();
  sub->add_option("-o,--output", o->out, "the font file to write; - is standard output")
      ->required();
  add_import_options(sub, o->import);
  // Auto has no name in the map, so it cannot be asked for by name; it is what stays in place when
  // the option is absent. Upper and lower case are treated alike.
  sub->add_option("--heights", o->heights,
                  "where the cap, base and descender lines come from: declared (the font-face's "
                  "cap-height, alphabetic and descent) or measured from the glyphs (default: "
                  "declared in a file strokefont wrote, else measured)")
      ->transform(CLI::CheckedTransformer(
          std::map<std::string, formats::SvgHeights>{{"declared", formats::SvgHeights::Declared},
                                                     {"measured", formats::SvgHeights::Measured}},
          CLI::ignore_case))
      ->option_text("declared|measured");
  // get_option throws when the option does not exist, so this has to come after
  // add_import_options, which registers --cap.
  const CLI::Option* cap = sub->get_option("--cap");
  sub->footer(
      "Examples:\n"
      "  strokefont export-svg /usr/share/skrib/sans.skf -o sans.svg\n"
      "  strokefont import-svg sans.svg -o sans-again.skf --cap auto\n"
      "  strokefont import-svg sans.svg -o part.skf --codes 0x20-0x7e,0xe9 --encoding cp1252 "
      "--skip-unfit\n\n"
      "The cap line is measured from the glyphs (the median top of A-Z), the base line is\n"
      "where the file's y = 0 lies (or its font-face's alphabetic), the descender line the\n"
      "lowest point of a-z; the declared cap-height counts only when there are no capitals.\n"
      "A file strokefont wrote is read by the heights it declares, on the grid it was drawn\n"
      "on unless --cap is given, and in the code page it records unless --encoding is given,\n"
      "so that a font comes back glyph for glyph. Curves and arcs are set on the grid points\n"
      "that follow them most closely; Z closes with a line, and a subpath that shrinks to one\n"
      "point stays a dot.\n"
      "The last line says how many glyphs were imported and skipped; status 2 when\n"
      "--skip-unfit left glyphs out.");
  // The captured shared pointer keeps the options alive after this function returns. cap points to
  // an option the parser owns, so the CLI::App must outlive the runner. The count is read inside
  // the lambda because nothing has been parsed yet when the lambda is made.
  return [o, cap] {
    o->cap_given = cap->count() > 0;
    return run_import_svg(*o);
  };
}

}  // namespace strokefont
