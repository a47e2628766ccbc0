// strokefont import-hershey JHF -o FONT: a font from a Hershey glyph file.
#include <memory>

#include "fontfile/writer.h"
#include "formats/file_kind.h"
#include "formats/hershey.h"
#include "strokefont/common.h"
#include "strokefont/subcommands.h"

namespace strokefont {

namespace {

struct ImportOptions {
  std::string jhf;
  std::string out;
};

// Goes from text to glyphs to font bytes entirely in memory and opens the way to the output last,
// so a failure at any earlier step returns before write_output.
int run_import(const ImportOptions& o) {
  if (!output_allowed(o.out, kFontOutput, {o.jhf})) return kStatusFailed;
  const auto text = read_text_file(o.jhf);
  if (!text) return kStatusFailed;
  // The kind is judged from the first 512 bytes at most. substr on a string_view copies nothing
  // and stops at the end of a shorter file.
  if (!is_kind(o.jhf, std::string_view(*text).substr(0, 512), formats::FileKind::Hershey))
    return kStatusFailed;
  // Passes the file name without its folders: in "fonts/futural.jhf" the slash is at 5, so the
  // name starts at 6. Without a slash rfind gives npos, and npos + 1 wraps to 0, which keeps the
  // whole path.
  const auto imported = formats::import_hershey(*text, o.jhf.substr(o.jhf.rfind('/') + 1));
  if (!imported.ok()) {
    error(o.jhf, error_text(imported.error()));
    return kStatusFailed;
  }
  const auto written = fontfile::write_font(imported.value());
  if (!written.ok()) {
    // Reported against the input file, since the glyphs that could not be written came from there.
    error(o.jhf, error_text(written.error()));
    return kStatusFailed;
  }
  return write_output(o.out, written->bytes) ? kStatusOk : kStatusFailed;
}

}  // namespace

Runner add_import_hershey(CLI::App& app) {
  auto o = std::make_shared<ImportOptions>();
  CLI::App* sub = app.add_subcommand("import-hershey", "Make a font from a Hershey .jhf file");
  sub->add_option("JHF", o->jhf, "the Hershey glyph file")->required();
  sub->add_option("-o,--output", o->out, "the font file to write; - is standard output")
      ->required();
  sub->footer(
      "Example:\n  strokefont import-hershey /usr/share/hershey-fonts/futural.jhf -o "
      "futural.skf\n\n"
      "Glyph k of the file becomes code 0x20 + k; X is counted from the left margin, Y = 9 - y.\n"
      "cap is the median top of the capitals, base the median bottom of the capitals, dec the\n"
      "lowest point of the small letters (all glyphs count when the file has no such letters).");
  return [o] { return run_import(*o); };
}

}  // namespace strokefont
