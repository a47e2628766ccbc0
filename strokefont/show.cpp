// strokefont show FONT [TEXT]: the glyphs drawn in the terminal with braille characters, each
// character cell 2 dots wide and 4 high, no line wider than the terminal.
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <optional>

#include "draw/braille.h"
#include "strokefont/common.h"
#include "strokefont/encoding_option.h"
#include "strokefont/subcommands.h"

namespace strokefont {

namespace {

int terminal_columns() {
  if (const char* c = std::getenv("COLUMNS")) {
    char* end = nullptr;
    const long v = std::strtol(c, &end, 10);
    if (end != c && *end == 0 && v > 0 && v < 100000) return static_cast<int>(v);
  }
  winsize ws{};
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0) return ws.ws_col;
  return 80;
}

struct ShowOptions {
  std::string font;
  std::optional<std::string> text;
  formats::Encoding encoding = formats::Encoding::Latin1;
};

int run_show(const ShowOptions& o) {
  if (!standard_output_allowed({o.font})) return kStatusFailed;
  const auto font = load_font_file(o.font);
  if (!font) return kStatusFailed;
  warn_limits(o.font, *font);
  std::optional<draw::TextLayout> t;
  if (o.text) {
    t = draw::layout_text(*font, *o.text, o.encoding);
    for (const int cp : t->missing)
      error(o.font, "has no glyph for " + draw::character_name(cp) + "; drawn as an empty box");
  }
  const std::string out = draw::braille_preview(*font, t ? &*t : nullptr, terminal_columns());
  if (!write_output("-", out)) return kStatusFailed;
  return font->within_limits() ? kStatusOk : kStatusOutOfLimits;
}

}  // namespace

Runner add_show(CLI::App& app) {
  auto o = std::make_shared<ShowOptions>();
  CLI::App* sub = app.add_subcommand("show", "Draw glyphs in the terminal with braille characters");
  sub->add_option("FONT", o->font, "the font file (.skf)")->required();
  sub->add_option("TEXT", o->text, "the text (default: every listed code)");
  add_encoding_option(sub, o->encoding);
  sub->footer(
      "Example:\n  strokefont show samples/sans.skf 'HELLO'\n\n"
      "The width is COLUMNS, else the terminal's, else 80; no line is wider.");
  return [o] { return run_show(*o); };
}

}  // namespace strokefont
