// strokefont render FONT TEXT -o OUT: a line (or lines) of text set by the font's widths.
#include <algorithm>
#include <memory>

#include "draw/layout.h"
#include "draw/render_job.h"
#include "strokefont/arguments.h"
#include "strokefont/common.h"
#include "strokefont/draw_options.h"
#include "strokefont/encoding_option.h"
#include "strokefont/fallback_option.h"
#include "strokefont/subcommands.h"

namespace strokefont {

namespace {

// What the picture's sizes are measured in: its own units, so that none takes a unit's name.
const char* const kPictureUnits =
    "a plain number of the picture's units, pixels for PNG and points for SVG and PDF";

// What the parser fills in before run_render is called. The size, the width and the letter spacing
// go straight into the job; the drawing options and the alignment's name wait outside it until
// run_render carries them over.
struct RenderOptions {
  std::string font, text, out;
  draw::RenderJob job;
  DrawOptions draw;
  std::string align = "left";
  std::vector<std::string> fallbacks;
};

// Checks the output, loads the fonts, completes the job, draws and writes, in that order, and
// returns the exit status. The first step that fails ends the run.
int run_render(RenderOptions& o) {
  if (!output_allowed(o.out, kPictureOutput, font_inputs(o.font, o.fallbacks)))
    return kStatusFailed;
  const auto fonts = load_text_fonts(o.font, o.job.encoding, o.fallbacks);
  if (!fonts) return kStatusFailed;
  // Points into fonts, so fonts must stay in scope until the picture is drawn.
  const fontfile::LoadedFont* font = &fonts->font;
  // Replaces the encoding asked for by the one the loading settled on, so that the text is read as
  // the font was loaded.
  o.job.encoding = fonts->encoding;
  o.job.fallbacks = fonts->fallbacks.layout();
  // The output's name alone chooses the format; there is no --format here as there is in plot.
  o.job.format = draw::format_for(o.out);
  o.job.picture.weight = o.draw.weight;
  o.job.fg = o.draw.fg;
  o.job.bg = o.draw.bg;
  o.job.align = draw::align_named(o.align);
  // The whole picture is returned as bytes in memory, so an error here leaves no half-written
  // output.
  const auto r = draw::render_job(*font, o.text, o.job);
  if (!r.ok()) {
    // A setting's error is its option's, the text's TEXT's; one of no setting is the picture's.
    if (r.error().parameter.empty()) {
      error(o.out, error_text(r.error()));
    } else if (r.error().parameter == "text") {
      usage_error("TEXT " + r.error().says.spelled(option_spelling));
    } else {
      usage_error(error_text(r.error()));
    }
    return kStatusFailed;
  }
  // Said before the writing, so the warnings appear even when the output then fails.
  for (const std::string& w : r.value().warnings) error(o.font, w);
  if (!write_output(o.out, r.value().bytes)) return kStatusFailed;
  // A font beyond its limits is still drawn and written; only the status tells.
  return font->within_limits() ? kStatusOk : kStatusOutOfLimits;
}

}  // namespace

Runner add_render(CLI::App& app) {
  // Shared with the runner, because the parser fills these fields after this function has
  // returned.
  auto o = std::make_shared<RenderOptions>();
  CLI::App* sub = app.add_subcommand("render", "Draw a text in a font as PNG, SVG or PDF");
  sub->add_option("FONT", o->font, "the font file (.skf)")->required();
  // Required, unlike in plot, since there is no option to take the text from a file.
  sub->add_option("TEXT", o->text, "the text; a line end or \\n starts a new line")->required();
  sub->add_option("-o,--output", o->out,
                  "the picture: .png, .svg or .pdf; - is PNG on standard output")
      ->required();
  // The units text goes to the check so that it can tell the user what kind of number is expected,
  // here and for the two other sizes.
  sub->add_option("--size", o->job.picture.size,
                  "pixels (points for SVG and PDF) from the descender line to the cap line "
                  "(default 64)")
      ->check(a_number(kPictureUnits));
  sub->add_flag("--guides", o->job.picture.guides,
                "draw the base, cap and descender lines and the advance boxes");
  sub->add_option("--width", o->job.width,
                  "wrap lines at spaces to this width, in the units of --size (default: no wrap)")
      ->check(a_number(kPictureUnits));
  // Kept as a name the parser has checked; run_render turns it into the layout's value.
  sub->add_option("--align", o->align,
                  "left, center or right, within --width or the widest line; justify: wrapped "
                  "lines fill --width")
      ->check(CLI::IsMember({"left", "center", "right", "justify"}));
  sub->add_option("--letter-spacing", o->job.letter_spacing,
                  "added to every advance, in the units of --size (default 0)")
      ->check(a_number(kPictureUnits));
  add_draw_options(sub, o->draw);
  add_encoding_option(sub, o->job.encoding);
  add_fallback_option(sub, o->fallbacks);
  sub->footer(
      "Example:\n  strokefont render /usr/share/skrib/sans.skf 'HELLO, WORLD' -o hello.png --size "
      "48 "
      "--guides\n\nA character the font lacks is drawn as an empty box and named on standard "
      "error.");
  // Holding the pointer by value keeps the options alive until the picture has been drawn.
  return [o] { return run_render(*o); };
}

}  // namespace strokefont
