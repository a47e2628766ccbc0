// strokefont export FONT [-o OUT]: the whole font in its JSON form.
#include <memory>

#include "formats/json_form.h"
#include "strokefont/common.h"
#include "strokefont/subcommands.h"

namespace strokefont {

namespace {

struct ExportOptions {
  std::string font;
  std::string out = "-";
};

int run_export(const ExportOptions& o) {
  // Checked before the font is read, with the font itself named as an input that the output may
  // not replace.
  if (!output_allowed(o.out, kJsonOutput, {o.font})) return kStatusFailed;
  const auto font = load_font_file(o.font);
  if (!font) return kStatusFailed;
  warn_limits(o.font, *font);
  const std::string text = formats::export_json(*font);
  if (!write_output(o.out, text)) return kStatusFailed;
  // Broken limits do not stop the export: the JSON has been written by now and only the status
  // differs. A failed write returns earlier and so takes precedence.
  return font->within_limits() ? kStatusOk : kStatusOutOfLimits;
}

}  // namespace

Runner add_export(CLI::App& app) {
  auto o = std::make_shared<ExportOptions>();
  CLI::App* sub = app.add_subcommand("export", "Write a font as JSON text that compiles back");
  sub->add_option("FONT", o->font, "the font file (.skf)")->required();
  sub->add_option("-o,--output", o->out, "where the JSON goes; - is standard output (default)");
  sub->footer(
      "Example:\n  strokefont export /usr/share/skrib/sans.skf -o sans.json\n\n"
      "A font outside the format's limits is exported as far as it can be read, with a "
      "warning for each limit it breaks, and the status is 2.");
  // Capturing the shared_ptr by value keeps the options alive after this function returns; CLI11
  // fills them through references during the parse, and the runner reads them afterwards.
  return [o] { return run_export(*o); };
}

}  // namespace strokefont
