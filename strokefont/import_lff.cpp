// strokefont import-lff LFF -o FONT: a font from one of LibreCAD's stroke fonts.
#include <memory>

#include "strokefont/cad_files.h"
#include "strokefont/subcommands.h"

namespace strokefont {

// Sets up the command line only. Nothing is read or written until the returned runner is called.
Runner add_import_lff(CLI::App& app) {
  // The runner holds a share of this struct, so it is still there when the parse is over and
  // run_cad_import reads it.
  auto o = std::make_shared<CadImportArgs>();
  CLI::App* sub = app.add_subcommand("import-lff", "Make a font from a LibreCAD stroke font (LFF)");
  // The options come from the helper that import-cxf uses too, so a change there reaches both
  // subcommands; only the format's name and the input's description are given here.
  add_cad_import_options(sub, *o, "LFF", "the LFF font file");
  sub->footer(
      "Examples:\n"
      "  strokefont import-lff /usr/share/librecad/fonts/iso.lff -o iso.skf\n"
      "  strokefont import-lff /usr/share/librecad/fonts/cyrillic_ii.lff -o cyr.skf "
      "--encoding cp1251\n"
      "  strokefont import-lff /usr/share/librecad/fonts/unicode.lff -o greek.skf "
      "--encoding iso-8859-7 --skip-unfit\n\n"
      "The 256 characters of the code page (--encoding, latin1 by default) are taken from the\n"
      "file; the summary line counts those it lacks. Arcs (A<bulge>) are set on the grid points\n"
      "that follow them most closely; CXXXX draws glyph XXXX's lines too. An advance is the\n"
      "glyph's rightmost ink plus the header's LetterSpacing, the space's is WordSpacing. The\n"
      "cap, base and descender lines are measured from the glyphs. Untidy lines are read past\n"
      "with a warning naming the line and its text, each glyph kept without the lines that\n"
      "cannot be read; status 2 when --skip-unfit left glyphs out.");
  // CadFormat::Lff is what makes the shared import read LFF; the strings above serve the command
  // line.
  return [o] { return run_cad_import(*o, formats::CadFormat::Lff); };
}

}  // namespace strokefont
