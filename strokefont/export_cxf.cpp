// strokefont export-cxf FONT -o OUT.cxf: the font as a QCAD stroke font, in grid units.
#include <memory>

#include "strokefont/cad_files.h"
#include "strokefont/subcommands.h"

namespace strokefont {

Runner add_export_cxf(CLI::App& app) {
  auto o = std::make_shared<CadExportArgs>();
  CLI::App* sub = app.add_subcommand("export-cxf", "Write the font as a QCAD stroke font (CXF)");
  add_cad_export_options(sub, *o, "CXF");
  sub->footer(
      "Example:\n  strokefont export-cxf /usr/share/skrib/sans.skf -o sans.cxf\n\n"
      "Coordinates stay in grid units, LetterSpacing 0 and WordSpacing the space's advance, so\n"
      "that each advance is the glyph's rightmost ink; the widths that are not are named. Each\n"
      "stroke run is one PL entity; import-cxf at --cap of the font's capitals' height gives\n"
      "every glyph back.");
  return [o] { return run_cad_export(*o, formats::CadFormat::Cxf); };
}

}  // namespace strokefont
