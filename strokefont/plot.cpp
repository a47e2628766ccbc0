// strokefont plot FONT [TEXT] -o OUT: a text for a pen plotter, laser or engraver, in
// millimetres, laid out, ordered, as SVG, G-code or HPGL.
#include <cctype>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "draw/plot.h"
#include "draw/plot_output.h"
#include "strokefont/arguments.h"
#include "strokefont/common.h"
#include "strokefont/encoding_option.h"
#include "strokefont/lengths.h"
#include "strokefont/subcommands.h"

namespace strokefont {

namespace {

struct PlotOptions {
  std::string font, text, text_file, out, format;
  std::string height = "10mm", width, letter_spacing = "0", margin = "10mm", pen_width = "0.3mm";
  std::string page, at = "0,0", align = "left", order = "optimized";
  double line_spacing = 1.5, feed = 1000;
  bool landscape = false, stats = false;
  draw::GcodePlot gcode;
  formats::Encoding encoding = formats::Encoding::Latin1;
};

const OutputKinds kPlotOutput = {{".svg", false}, {".gcode", false}, {".nc", false},
                                 {".ngc", false}, {".hpgl", false},  {".plt", false}};

constexpr double kMostMm = 10000;  // 10 m: any length beyond is a slip

enum class Form { kSvg, kGcode, kHpgl };

// By --format, else by the output's extension (output_allowed has checked it); standard
// output is SVG unless --format says otherwise.
Form form_of(const PlotOptions& o) {
  std::string kind = o.format;
  if (kind.empty() && o.out != "-") {
    for (const char c : o.out.substr(o.out.rfind('.') + 1))
      kind += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  if (kind == "gcode" || kind == "nc" || kind == "ngc") return Form::kGcode;
  if (kind == "hpgl" || kind == "plt") return Form::kHpgl;
  return Form::kSvg;
}

enum class Sign { kPositive, kNotNegative, kAny };

// A length option's value in mm, no more than 10 m either way.
std::optional<double> length_option(const char* name, const std::string& text, Sign sign) {
  const auto mm = parse_length(text);
  const double least = sign == Sign::kAny ? -kMostMm : 0;
  if (mm && *mm >= least && *mm <= kMostMm && (sign != Sign::kPositive || *mm > 0)) return mm;
  const char* kind = sign == Sign::kPositive      ? "a positive length"
                     : sign == Sign::kNotNegative ? "a length, not negative,"
                                                  : "a length";
  usage_error(std::string(name) + ": '" + text + "' is not " + kind +
              " of at most 10 m (a number with mm, cm, in or pt; mm when bare)");
  return std::nullopt;
}

// The text; a file's CR LF line ends are line ends like LF.
std::optional<std::string> text_of(const PlotOptions& o) {
  if (o.text_file.empty()) return o.text;
  const auto read = o.text_file == "-" ? read_standard_input() : read_text_file(o.text_file);
  if (!read) return std::nullopt;
  std::string text;
  text.reserve(read->size());
  for (size_t k = 0; k < read->size(); ++k)
    if ((*read)[k] != '\r' || k + 1 == read->size() || (*read)[k + 1] != '\n') text += (*read)[k];
  return text;
}

std::string stats_text(const draw::PlotText& p, const draw::Runs& drawn, double as_drawn,
                       double ordered, double feed) {
  const double down = draw::pen_down_length(drawn);
  char buf[512];
  std::snprintf(buf, sizeof buf,
                "characters: %zu\npen-down runs: %zu\npen down: %.1f mm\n"
                "pen up, as drawn: %.1f mm\npen up, ordered: %.1f mm (%.3f of as drawn)\n"
                "drawing time at %g mm/min: %.1f min\n",
                p.layout.characters, drawn.size(), down, as_drawn, ordered,
                as_drawn > 0 ? ordered / as_drawn : 1.0, feed, (down + ordered) / feed);
  return buf;
}

// The options' lengths in mm, each checked.
struct Sizes {
  draw::PlotSettings settings;
  double margin = 0, pen_width = 0;
  LengthPair at;
  std::optional<PageSize> page;  // turned for --landscape
};

std::optional<Sizes> sizes_of(const PlotOptions& o) {
  const auto height = length_option("--height", o.height, Sign::kPositive);
  const auto width = o.width.empty() ? std::optional<double>(0)
                                     : length_option("--width", o.width, Sign::kPositive);
  const auto spacing = length_option("--letter-spacing", o.letter_spacing, Sign::kAny);
  const auto margin = length_option("--margin", o.margin, Sign::kNotNegative);
  const auto pen_width = length_option("--pen-width", o.pen_width, Sign::kPositive);
  const auto at = parse_length_pair(o.at);
  if (!at) usage_error("--at: '" + o.at + "' is not X,Y, two lengths (mm when bare)");
  const auto page = o.page.empty() ? std::nullopt : parse_page(o.page);
  if (!o.page.empty() && !page)
    usage_error("--page: '" + o.page + "' is not A3, A4, A5, letter or WxH with a unit");
  if (!height || !width || !spacing || !margin || !pen_width || !at || (!o.page.empty() && !page))
    return std::nullopt;
  Sizes z;
  z.settings.height = *height;
  z.settings.width = *width;
  z.settings.letter_spacing = *spacing;
  z.settings.line_spacing = o.line_spacing;
  z.settings.align = draw::align_named(o.align);
  z.margin = *margin;
  z.pen_width = *pen_width;
  z.at = *at;
  z.page = page;
  if (z.page && o.landscape) std::swap(z.page->width, z.page->height);
  return z;
}

std::string machine_file(Form form, const PlotOptions& o, const Sizes& z, const draw::PlotText& p,
                         const draw::Runs& drawn, const std::string& text) {
  if (form == Form::kSvg) {
    draw::SvgPlot svg;
    svg.width = z.page ? z.page->width : p.ink_width + 2 * z.margin;
    svg.height = z.page ? z.page->height : p.ink_height + 2 * z.margin;
    svg.origin = {z.margin, z.margin + p.ink_height};
    svg.pen_width = z.pen_width;
    svg.title = o.font + ": " + draw::one_line(text, 200);
    return draw::plot_svg(drawn, svg);
  }
  if (form == Form::kHpgl) return draw::plot_hpgl(drawn, {{z.at.x, z.at.y}});
  draw::GcodePlot g = o.gcode;
  g.feed = o.feed;
  g.at = {z.at.x, z.at.y};
  const size_t lines = p.layout.lines.size();
  g.comments = {"strokefont plot", "font: " + o.font, "text: " + draw::one_line(text, 60),
                "cap height " + draw::format_mm(z.settings.height) + " mm, " +
                    std::to_string(lines) + (lines == 1 ? " line, " : " lines, ") +
                    draw::format_mm(p.ink_width) + " x " + draw::format_mm(p.ink_height) +
                    " mm from X" + draw::format_mm(z.at.x) + " Y" + draw::format_mm(z.at.y)};
  return draw::plot_gcode(drawn, g);
}

draw::Order order_of(const std::string& order, const draw::Runs& runs, draw::Vec2 start) {
  if (order == "as-drawn") return draw::as_drawn_order(runs);
  if (order == "nearest") return draw::nearest_neighbour_order(runs, start);
  return draw::optimized_order(runs, start);
}

int run_plot(const PlotOptions& o) {
  std::vector<std::string> inputs = {o.font};
  if (!o.text_file.empty() && o.text_file != "-") inputs.push_back(o.text_file);
  if (!output_allowed(o.out, kPlotOutput, inputs)) return kStatusFailed;
  const auto z = sizes_of(o);
  if (!z) return kStatusFailed;
  const auto font = load_font_file(o.font);
  if (!font) return kStatusFailed;
  warn_limits(o.font, *font);
  const auto text = text_of(o);
  if (!text) return kStatusFailed;
  const std::string text_name = o.text_file.empty() ? "TEXT" : o.text_file;
  if (text->empty()) {
    // No text on the command line is a wrong command line; an empty text file is the file's.
    if (o.text_file.empty())
      usage_error("TEXT is empty or not given (a TEXT or --text-file F); there is nothing to plot");
    else
      error(text_name, "is empty; there is nothing to plot");
    return kStatusFailed;
  }

  draw::PlotText p = draw::plot_text(*font, *text, z->settings, o.encoding);
  for (const int cp : p.layout.missing)
    error(o.font, "has no glyph for " + draw::character_name(cp) + "; it draws nothing");
  if (p.runs.empty()) {
    const std::string why = "draws no line in " + o.font + "; there is nothing to plot";
    if (o.text_file.empty())
      usage_error("TEXT " + why);
    else
      error(text_name, why);
    return kStatusFailed;
  }
  if (z->page &&
      (z->margin + p.ink_width > z->page->width || z->margin + p.ink_height > z->page->height)) {
    usage_error("--page: the text, " + draw::format_mm(p.ink_width) + " x " +
                draw::format_mm(p.ink_height) + " mm at a margin of " + draw::format_mm(z->margin) +
                " mm, does not fit on " + o.page);
    return kStatusFailed;
  }

  const draw::Vec2 start{-z->at.x, -z->at.y};  // the machine's X0 Y0 in the drawing's frame
  const draw::Order order = order_of(o.order, p.runs, start);
  const draw::Runs drawn = draw::ordered_runs(p.runs, order, draw::kJoinTolerance);
  if (o.stats) {
    const double as_drawn = draw::pen_up_travel(p.runs, draw::as_drawn_order(p.runs), start);
    std::fputs(
        stats_text(p, drawn, as_drawn, draw::pen_up_travel(p.runs, order, start), o.feed).c_str(),
        stderr);
  }
  p.runs = draw::Runs();  // drawn holds them now; the file is built without a second copy
  if (!write_output(o.out, machine_file(form_of(o), o, *z, p, drawn, *text))) return kStatusFailed;
  return font->within_limits() ? kStatusOk : kStatusOutOfLimits;
}

}  // namespace

Runner add_plot(CLI::App& app) {
  auto o = std::make_shared<PlotOptions>();
  CLI::App* sub = app.add_subcommand(
      "plot", "Set a text for a pen plotter, laser or engraver: SVG in mm, G-code or HPGL");
  sub->add_option("FONT", o->font, "the font file (.skf)")->required();
  auto* text = sub->add_option("TEXT", o->text, "the text, UTF-8; a line end or \\n starts a line");
  auto* file =
      sub->add_option("--text-file", o->text_file, "the text from a file; - is standard input")
          ->type_name("FILE");
  text->excludes(file);
  sub->add_option("-o,--output", o->out,
                  "the drawing: .svg, .gcode, .nc, .ngc, .hpgl or .plt; - is SVG (or --format) on "
                  "standard output")
      ->required();
  sub->add_option("--format", o->format, "svg, gcode or hpgl, whatever the output's name")
      ->check(CLI::IsMember({"svg", "gcode", "hpgl"}));
  sub->add_option("--height", o->height,
                  "the cap height, base line to cap line: 10mm, 0.5in, 12pt (default 10mm)")
      ->type_name("LENGTH");
  sub->add_option("--width", o->width, "wrap lines at spaces to this width")->type_name("LENGTH");
  sub->add_option("--align", o->align, "left, center or right, within --width or the widest line")
      ->check(CLI::IsMember({"left", "center", "right"}));
  sub->add_option("--letter-spacing", o->letter_spacing, "added to every advance (default 0)")
      ->type_name("LENGTH");
  sub->add_option("--line-spacing", o->line_spacing,
                  "base line to base line in descender-to-cap heights (default 1.5)")
      ->check(number_in(0.01, 100));
  sub->add_option("--order", o->order,
                  "optimized (default): the least pen-up travel found; nearest: nearest "
                  "neighbour only; as-drawn: reading order")
      ->check(CLI::IsMember({"optimized", "nearest", "as-drawn"}));
  sub->add_flag("--stats", o->stats, "print runs, lengths, travel and drawing time on stderr");
  sub->add_option("--at", o->at, "the ink's lower-left corner on the machine (default 0,0)")
      ->type_name("X,Y");
  sub->add_option("--pen-up", o->gcode.pen_up, "G-code that lifts the pen (default 'G0 Z5')")
      ->type_name("GCODE");
  sub->add_option("--pen-down", o->gcode.pen_down,
                  "G-code that lowers the pen (default 'G1 Z-0.5 F300')")
      ->type_name("GCODE");
  sub->add_option("--feed", o->feed, "drawing feed rate, mm/min (default 1000)")
      ->check(number_in(0.001, 1e6));
  sub->add_option("--page", o->page, "SVG page: A4, A3, A5, letter or WxH with a unit")
      ->type_name("PAGE");
  sub->add_flag("--landscape", o->landscape, "turn the page sideways");
  sub->add_option("--margin", o->margin,
                  "from the page's top-left corner to the text's (default 10mm)")
      ->type_name("LENGTH");
  sub->add_option("--pen-width", o->pen_width, "the SVG's line width (default 0.3mm)")
      ->type_name("LENGTH");
  add_encoding_option(sub, o->encoding);
  sub->footer(
      "Examples:\n"
      "  strokefont plot /usr/share/skrib/sans.skf 'HELLO' -o hello.svg --height 20mm\n"
      "  strokefont import-hershey /usr/share/hershey-fonts/futural.jhf -o futural.skf\n"
      "  strokefont plot futural.skf --text-file letter.txt -o letter.gcode \\\n"
      "      --height 5mm --width 180mm --align center\n"
      "  strokefont plot /usr/share/skrib/sans.skf 'HELLO' -o hello.nc --pen-down 'M4 S1000' "
      "--pen-up M5\n\n"
      "Millimetres, Y upward: the ink's lower-left corner at X0 Y0 (moved by --at); the pen "
      "starts there and returns. A character the font lacks draws nothing and is named on "
      "standard error.");
  return [o] { return run_plot(*o); };
}

}  // namespace strokefont
