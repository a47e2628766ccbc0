// strokefont show FONT [TEXT]: the glyphs drawn in the terminal with braille characters, each
// character cell 2 dots wide and 4 high, no line wider than the terminal.
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>

#include "draw/braille.h"
#include "strokefont/arguments.h"
#include "strokefont/common.h"
#include "strokefont/encoding_option.h"
#include "strokefont/fallback_option.h"
#include "strokefont/subcommands.h"

namespace strokefont {

namespace {

// Prints glyphs as braille text on standard output, fitted to the terminal's width. run_show loads
// the font and its fallbacks, lays the text out if there is one, and passes font, layout, width
// and rows to the preview, which comes back as a single string to write. The width is found by
// terminal_columns at the moment of drawing and never exceeds this limit.
constexpr long kMaxColumns = 1000;

// Tries COLUMNS, then the terminal, then 80. A value that cannot be used is passed over without a
// message.
int terminal_columns() {
  if (const char* c = std::getenv("COLUMNS")) {
    char* end = nullptr;
    // The whole value has to be a positive number: "120" is taken, "120x" leaves end on the 'x'
    // and is passed over, and "5000" becomes 1000. A number too large for long comes back as the
    // largest long and is cut the same way.
    const long v = std::strtol(c, &end, 10);
    // Bounded: the preview's canvas is this wide, and no terminal is wider.
    if (end != c && *end == 0 && v > 0) return static_cast<int>(std::min(v, kMaxColumns));
  }
  winsize ws{};
  // The call fails when standard output is a pipe or a file, and a terminal may report 0 columns
  // when it does not know its size; both lead to 80.
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0)
    return static_cast<int>(std::min<long>(ws.ws_col, kMaxColumns));
  return 80;
}

struct ShowOptions {
  std::string font;
  // Optional, so that no TEXT, which shows every listed code, differs from an empty one.
  std::optional<std::string> text;
  int rows = 0;  // 0: up to 6 rows, shrunk to fit the width down to 3
  formats::Encoding encoding = formats::Encoding::Latin1;
  std::vector<std::string> fallbacks;
};

// Takes the options by value, so the encoding set below changes only this call's copy.
int run_show(ShowOptions o) {
  std::vector<std::string> inputs = {o.font};
  inputs.insert(inputs.end(), o.fallbacks.begin(), o.fallbacks.end());
  if (!standard_output_allowed(inputs)) return kStatusFailed;
  const auto font = load_font_file(o.font);
  if (!font) return kStatusFailed;
  warn_limits(o.font, *font);
  o.encoding = font_encoding(o.font, *font, o.encoding);
  const auto fallbacks = FallbackFonts::load(o.fallbacks);
  if (!fallbacks) return kStatusFailed;
  // Stays empty without a TEXT, and the preview is then given a null pointer.
  std::optional<draw::TextLayout> t;
  if (o.text) {
    // The main font comes first and the fallbacks follow in the order given. The list points to
    // font, which outlives it.
    std::vector<draw::LayoutFont> fonts{{&*font, o.encoding}};
    fonts.insert(fonts.end(), fallbacks->layout().begin(), fallbacks->layout().end());
    t = draw::layout_text(fonts, *o.text);
    for (const std::string& w : draw::missing_warnings(*t, draw::MissingDrawn::kEmptyBox))
      error(o.font, w);
  }
  // The preview is complete before anything is written.
  const std::string out =
      draw::braille_preview(*font, t ? &*t : nullptr, terminal_columns(), o.rows);
  if (!write_output("-", out)) return kStatusFailed;
  return font->within_limits() ? kStatusOk : kStatusOutOfLimits;
}

}  // namespace

Runner add_show(CLI::App& app) {
  auto o = std::make_shared<ShowOptions>();
  CLI::App* sub = app.add_subcommand("show", "Draw glyphs in the terminal with braille characters");
  sub->add_option("FONT", o->font, "the font file (.skf)")->required();
  sub->add_option("TEXT", o->text, "the text (default: every listed code)");
  // The check admits 1 to 100, so the 0 that means automatic comes only from leaving the option
  // out.
  sub->add_option("--rows", o->rows,
                  "text rows from the descender line to the cap line and the strokes beyond, 1 to "
                  "100 (default: up to 6, fewer to fit the width)")
      ->check(whole_number_in(1, 100));
  add_encoding_option(sub, o->encoding);
  add_fallback_option(sub, o->fallbacks);
  sub->footer(
      "Example:\n  strokefont show /usr/share/skrib/sans.skf 'HELLO'\n"
      "  strokefont show futural.skf 'Hello' --rows 10\n\n"
      "The width is COLUMNS (up to 1000), else the terminal's, else 80; no line is wider.");
  // The runner shares ownership of the options, which the parser fills after this function
  // returns.
  return [o] { return run_show(*o); };
}

}  // namespace strokefont
