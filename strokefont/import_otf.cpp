// strokefont import-otf FONT -o OUT: a stroked font from a TrueType or OpenType font.
#include <memory>

#include "formats/otf_import.h"
#include "strokefont/common.h"
#include "strokefont/import_options.h"
#include "strokefont/subcommands.h"

namespace strokefont {

namespace {

// With both `outline` and `centerline` false, the font is read as a single-stroke one. The options
// shared with the other importer sit in `import`.
struct ImportOtfOptions {
  std::string font, out;
  bool outline = false, centerline = false;
  long face = 0;
  ImportOptions import;
};

// Translates the command line into the importer's options, converts the font in memory and leaves
// the writing, the report and the status to finish_import.
int run_import_otf(const ImportOtfOptions& o) {
  if (!output_allowed(o.out, kFontOutput, {o.font})) return kStatusFailed;
  // Settled before the font is read, so a mistake in --cap or the codes is told without that work.
  const auto choice = import_choice(o.import);
  if (!choice) return kStatusFailed;
  formats::OtfImportOptions options;
  // `outline` is tested first, but the order cannot matter from the command line, where the two
  // flags exclude each other.
  options.strokes = o.outline      ? formats::OtfStrokes::Outline
                    : o.centerline ? formats::OtfStrokes::CentreLine
                                   : formats::OtfStrokes::SingleStroke;
  // 0 here stands for --cap auto; the height actually reached comes back in the result and is what
  // the summary names.
  options.cap = choice->cap;
  options.codes = choice->codes;
  options.skip_unfit = o.import.skip_unfit;
  options.encoding = o.import.encoding;
  options.face = o.face;
  // Only the file's name is passed on, so the folders of the user's machine do not reach the
  // importer.
  options.source_name = base_name(o.font);
  const auto bytes = read_text_file(o.font);
  if (!bytes) return kStatusFailed;
  const auto imported = formats::import_otf(*bytes, options);
  if (!imported.ok()) {
    error(o.font, error_text(imported.error()));
    return kStatusFailed;
  }
  const formats::OtfImport& r = imported.value();
  // Imported holds references to the font, the skipped glyphs and the notes, so nothing is copied.
  // They point into `imported`, which must therefore stay alive until finish_import returns.
  return finish_import(o.font, o.out, {r.font, r.cap, r.skipped, r.notes}, o.import);
}

}  // namespace

Runner add_import_otf(CLI::App& app) {
  // The options, with the nested `import`, are filled through references during the parse; the
  // runner's share keeps them alive until then and through the run.
  auto o = std::make_shared<ImportOtfOptions>();
  CLI::App* sub =
      app.add_subcommand("import-otf",
                         "Make a font from a TrueType or OpenType font: single-stroke, outlines or "
                         "centre lines");
  sub->add_option("FONT", o->font, "the font file (.ttf, .otf, .ttc, .woff, .woff2)")->required();
  sub->add_option("-o,--output", o->out, "the font file to write; - is standard output")
      ->required();
  // Kept so that --centerline can exclude it; CLI11 then refuses the two together in either order.
  auto* outline =
      sub->add_flag("--outline", o->outline, "each contour of a filled font becomes a closed run");
  sub->add_flag("--centerline", o->centerline,
                "the centre lines of a filled font's glyphs become the strokes")
      ->excludes(outline);
  // The check only refuses negative numbers. How many faces there are depends on the file, which
  // is not open yet at this point.
  sub->add_option("--face", o->face, "the face of a collection (.ttc), from 0")
      ->option_text("N")
      ->check(CLI::NonNegativeNumber);
  // Adds the options for the cap, codes, skipping and encoding to this subcommand; import_choice
  // and finish_import read them back from the same struct.
  add_import_options(sub, o->import);
  sub->footer(
      "Examples:\n"
      "  strokefont import-otf PlotterSans-SingleLine.ttf -o plotter.skf --cap 9\n"
      "  strokefont import-otf /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf -o sans.skf "
      "--centerline --cap auto --skip-unfit\n"
      "  strokefont import-otf DejaVuSans.ttf -o outlined.skf --outline --codes A-Z,a-z,0-9\n\n"
      "Without --outline or --centerline the font must be a single-stroke font: every contour\n"
      "goes out along a line and back the same way, and becomes the stroke it traces. Curves\n"
      "are set on the grid points that follow them most closely. The cap, base and descender\n"
      "lines are measured from the glyphs (the median top and bottom of A-Z, the lowest point\n"
      "of a-z); advances are the font's, hinting and kerning are ignored. The last line says\n"
      "how many glyphs were imported and skipped; status 2 when --skip-unfit left glyphs out.");
  return [o] { return run_import_otf(*o); };
}

}  // namespace strokefont
