/*
 * Registers the colour and weight options, turns the parsed colours into a style, and encodes and
 * writes a finished picture.
 */
#include "strokefont/draw_options.h"

#include "draw/render.h"

#include "strokefont/arguments.h"
#include "strokefont/common.h"

namespace strokefont {

// Binds the fields of `o` by reference, so it must outlive parsing; an option not given leaves its
// field's default.
void add_draw_options(CLI::App* sub, DrawOptions& o) {
  sub->add_option("--fg", o.fg,
                  "stroke colour: #rrggbb, #rgb, #rrggbbaa or a name such as navy (default black)");
  sub->add_option("--bg", o.bg, "background colour, or none for a transparent one (default white)");
  sub->add_option("--weight", o.weight, "line width in grid units, 0.01 to 64 (default 1)")
      ->check(number_in(draw::kMinWeight, draw::kMaxWeight));
}

// Colours are first checked here, not while parsing; the weight is not part of the result, so
// callers take it from `o`.
std::optional<draw::Style> style_of(const DrawOptions& o) {
  auto style = draw::style_of_colors(o.fg, o.bg);
  if (!style.ok()) {
    usage_error(error_text(style.error()));
    return std::nullopt;
  }
  return style.value();
}

bool write_picture(const draw::Picture& p, const std::string& path) {
  // Encoded whole before any output is opened, so a failure writes nothing.
  const auto bytes = draw::encode_picture(p, draw::format_for(path));
  if (!bytes.ok()) {
    error(path, bytes.error().message);
    return false;
  }
  return write_output(path, bytes.value());
}

}  // namespace strokefont
