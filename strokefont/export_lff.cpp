// strokefont export-lff FONT -o OUT.lff: the font as a LibreCAD stroke font, in grid units.
#include <memory>

#include "strokefont/cad_files.h"
#include "strokefont/subcommands.h"

namespace strokefont {

Runner add_export_lff(CLI::App& app) {
  // Shared with the returned runner, so the struct outlives this function and still exists when
  // the runner is called after the parse.
  auto o = std::make_shared<CadExportArgs>();
  CLI::App* sub =
      app.add_subcommand("export-lff", "Write the font as a LibreCAD stroke font (LFF)");
  add_cad_export_options(sub, *o, "LFF");
  sub->footer(
      "Example:\n  strokefont export-lff /usr/share/skrib/sans.skf -o sans.lff\n\n"
      "Coordinates stay in grid units, LetterSpacing 0 and WordSpacing the space's advance, so\n"
      "that each advance is the glyph's rightmost ink; the widths that are not are named. Each\n"
      "stroke run is one line x,y;x,y;...; import-lff at --cap of the font's capitals' height "
      "gives\n"
      "every glyph back.");
  // The format is fixed here, separately from the "LFF" given to the options above; the two must
  // agree, or the help would describe another format than the one written.
  return [o] { return run_cad_export(*o, formats::CadFormat::Lff); };
}

}  // namespace strokefont
