// strokefont import-cxf CXF -o FONT: a font from one of QCAD's stroke fonts.
#include <memory>

#include "strokefont/cad_files.h"
#include "strokefont/subcommands.h"

namespace strokefont {

// Only registers the subcommand; the import happens when the returned runner is called, after the
// parse has filled the options.
Runner add_import_cxf(CLI::App& app) {
  // Owned jointly with the runner below, because a plain local would be gone by the time the
  // runner reads it.
  auto o = std::make_shared<CadImportArgs>();
  CLI::App* sub = app.add_subcommand("import-cxf", "Make a font from a QCAD stroke font (CXF)");
  add_cad_import_options(sub, *o, "CXF", "the CXF font file");
  sub->footer(
      "Examples:\n"
      "  strokefont import-cxf normal.cxf -o normal.skf\n"
      "  strokefont import-cxf normal.cxf -o normal-pl.skf --encoding iso-8859-2 --cap auto\n\n"
      "A glyph header is [c] N (the character in the file's declared # Encoding, UTF-8 when\n"
      "none is declared) or [XXXX] c. Lines (L), arcs (A counter-clockwise, AR clockwise) and\n"
      "polylines with bulges (PL, PLC closed) are set on the grid points that follow them most\n"
      "closely, and lines and arcs that meet end to end are drawn as one run. An advance is the\n"
      "glyph's rightmost ink plus LetterSpacing, the space's is WordSpacing. Untidy lines are\n"
      "read past with a warning naming the line and its text, each glyph kept without the lines\n"
      "that cannot be read; status 2 when --skip-unfit left glyphs out.");
  // Runs the same run_cad_import as import-lff, and the CadFormat tells it which of the two
  // formats to read. It has to match the "CXF" named in the options above.
  return [o] { return run_cad_import(*o, formats::CadFormat::Cxf); };
}

}  // namespace strokefont
