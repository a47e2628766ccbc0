// strokefont render FONT TEXT -o OUT: a line (or lines) of text set by the font's widths.
#include <memory>

#include "draw/layout.h"
#include "draw/render.h"
#include "strokefont/arguments.h"
#include "strokefont/common.h"
#include "strokefont/draw_options.h"
#include "strokefont/encoding_option.h"
#include "strokefont/subcommands.h"

namespace strokefont {

namespace {

struct RenderOptions {
  std::string font, text, out;
  draw::RenderSettings settings;
  DrawOptions draw;
  formats::Encoding encoding = formats::Encoding::Latin1;
  double width = 0, letter_spacing = 0;  // picture units, as --size
  std::string align = "left";
};

int run_render(const RenderOptions& o) {
  if (!output_allowed(o.out, kPictureOutput, {o.font})) return kStatusFailed;
  const auto style = style_of(o.draw);
  if (!style) return kStatusFailed;
  const auto font = load_font_file(o.font);
  if (!font) return kStatusFailed;
  warn_limits(o.font, *font);
  // The layout's options in grid units: the picture has size / height units to a grid unit.
  const double per_unit = o.settings.size / draw::font_metrics(*font).height();
  draw::LayoutOptions layout;
  layout.width = o.width / per_unit;
  layout.letter_spacing = o.letter_spacing / per_unit;
  layout.align = draw::align_named(o.align);
  const draw::TextLayout t = draw::layout_text(*font, o.text, o.encoding, layout);
  for (const int cp : t.missing)
    error(o.font, "has no glyph for " + draw::character_name(cp) + "; drawn as an empty box");
  draw::RenderSettings settings = o.settings;
  settings.weight = o.draw.weight;
  if (!write_picture(draw::render_picture(*font, t, settings, *style), o.out)) return kStatusFailed;
  return font->within_limits() ? kStatusOk : kStatusOutOfLimits;
}

}  // namespace

Runner add_render(CLI::App& app) {
  auto o = std::make_shared<RenderOptions>();
  CLI::App* sub = app.add_subcommand("render", "Draw a text in a font as PNG, SVG or PDF");
  sub->add_option("FONT", o->font, "the font file (.skf)")->required();
  sub->add_option("TEXT", o->text, "the text; a line end or \\n starts a new line")->required();
  sub->add_option("-o,--output", o->out,
                  "the picture: .png, .svg or .pdf; - is PNG on standard output")
      ->required();
  sub->add_option("--size", o->settings.size,
                  "pixels (points for SVG and PDF) from the descender line to the cap line "
                  "(default 64)")
      ->check(number_in(draw::kMinRenderSize, draw::kMaxRenderSize));
  sub->add_flag("--guides", o->settings.guides,
                "draw the base, cap and descender lines and the advance boxes");
  sub->add_option("--width", o->width,
                  "wrap lines at spaces to this width, in the units of --size (default: no wrap)")
      ->check(number_in(0, 1e6));
  sub->add_option("--align", o->align, "left, center or right, within --width or the widest line")
      ->check(CLI::IsMember({"left", "center", "right"}));
  sub->add_option("--letter-spacing", o->letter_spacing,
                  "added to every advance, in the units of --size (default 0)")
      ->check(number_in(-1e4, 1e4));
  add_draw_options(sub, o->draw);
  add_encoding_option(sub, o->encoding);
  sub->footer(
      "Example:\n  strokefont render /usr/share/skrib/sans.skf 'HELLO, WORLD' -o hello.png --size "
      "48 "
      "--guides\n\nA character the font lacks is drawn as an empty box and named on standard "
      "error.");
  return [o] { return run_render(*o); };
}

}  // namespace strokefont
