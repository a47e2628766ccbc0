// strokefont export-svg FONT -o OUT.svg [--units N]: the font as an SVG font, one glyph a
// defined code, its strokes as open polylines in font units with Y upward.
#include <memory>

#include "formats/svg_font.h"
#include "strokefont/arguments.h"
#include "strokefont/common.h"
#include "strokefont/encoding_option.h"
#include "strokefont/subcommands.h"

namespace strokefont {

namespace {

struct ExportSvgOptions {
  std::string font, out;
  int units = 0;  // font units a grid unit; 0: 1000 over the descender-to-cap distance
  formats::Encoding encoding = formats::Encoding::Latin1;
};

int run_export_svg(ExportSvgOptions o) {
  if (!output_allowed(o.out, kSvgOutput, {o.font})) return kStatusFailed;
  const auto font = load_font_file(o.font);
  if (!font) return kStatusFailed;
  warn_limits(o.font, *font);
  o.encoding = font_encoding(o.font, *font, o.encoding);
  const formats::SvgExport e = formats::export_svg_font(*font, o.units, o.encoding);
  if (const std::string why = formats::left_out_warning(e, o.encoding); !why.empty())
    error(o.font, why);
  if (!write_output(o.out, e.svg)) return kStatusFailed;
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
      ->check(whole_number_in(formats::kMinSvgUnits, formats::kMaxSvgUnits));
  add_encoding_option(sub, o->encoding);
  sub->footer(
      "Example:\n  strokefont export-svg /usr/share/skrib/sans.skf -o sans.svg\n\n"
      "One <glyph> a defined code, its strokes as M and L commands; \"Do Scan\" draws nothing and "
      "is left out.");
  return [o] { return run_export_svg(*o); };
}

}  // namespace strokefont
