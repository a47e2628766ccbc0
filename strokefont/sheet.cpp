// strokefont sheet FONT -o OUT: every listed code in a grid of cells, 16 a row, with its code,
// guide lines, origin and advance, under a title with the font's names, range and heights.
#include <memory>

#include "draw/sheet.h"
#include "strokefont/common.h"
#include "strokefont/draw_options.h"
#include "strokefont/encoding_option.h"
#include "strokefont/subcommands.h"

namespace strokefont {

namespace {

struct SheetOptions {
  std::string font, out;
  DrawOptions draw;
  formats::Encoding encoding = formats::Encoding::Latin1;
};

int run_sheet(SheetOptions o) {
  if (!output_allowed(o.out, kPictureOutput, {o.font})) return kStatusFailed;
  const auto style = style_of(o.draw);
  if (!style) return kStatusFailed;
  const auto font = load_font_file(o.font);
  if (!font) return kStatusFailed;
  warn_limits(o.font, *font);
  o.encoding = font_encoding(o.font, *font, o.encoding);
  if (!write_picture(draw::sheet_picture(*font, o.draw.weight, *style, o.encoding), o.out))
    return kStatusFailed;
  return font->within_limits() ? kStatusOk : kStatusOutOfLimits;
}

}  // namespace

Runner add_sheet(CLI::App& app) {
  auto o = std::make_shared<SheetOptions>();
  CLI::App* sub = app.add_subcommand("sheet", "Draw a specimen sheet of every listed code");
  sub->add_option("FONT", o->font, "the font file (.skf)")->required();
  sub->add_option("-o,--output", o->out, "the picture: .png, .svg or .pdf (one page); - is PNG")
      ->required();
  add_draw_options(sub, o->draw);
  add_encoding_option(sub, o->encoding);
  sub->footer(
      "Example:\n  strokefont sheet /usr/share/skrib/sans.skf -o sans-sheet.pdf\n\n"
      "Each cell shows the code in hexadecimal (and as a character where printable), the base,\n"
      "cap and descender lines (blue), the origin (red dot) and the advance (red mark).");
  return [o] { return run_sheet(*o); };
}

}  // namespace strokefont
