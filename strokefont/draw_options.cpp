#include "strokefont/draw_options.h"

#include "strokefont/arguments.h"
#include "strokefont/common.h"

namespace strokefont {

void add_draw_options(CLI::App* sub, DrawOptions& o) {
  sub->add_option("--fg", o.fg, "stroke colour: #rrggbb, #rgb or a name (default black)");
  sub->add_option("--bg", o.bg, "background colour, or none for a transparent one (default white)");
  sub->add_option("--weight", o.weight, "line width in grid units, 0.01 to 64 (default 1)")
      ->check(number_in(0.01, 64));
}

std::optional<draw::Style> style_of(const DrawOptions& o) {
  draw::Style s;
  const auto fg = draw::parse_color(o.fg);
  if (!fg) {
    usage_error("--fg: \"" + o.fg + "\" is not a colour (#rrggbb, #rgb or a name)");
    return std::nullopt;
  }
  s.fg = *fg;
  if (o.bg != "none") {
    const auto bg = draw::parse_color(o.bg);
    if (!bg) {
      usage_error("--bg: \"" + o.bg + "\" is not a colour (#rrggbb, #rgb, a name or none)");
      return std::nullopt;
    }
    s.bg = *bg;
  }
  return s;
}

}  // namespace strokefont
