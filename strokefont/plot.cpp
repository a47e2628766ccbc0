// strokefont plot FONT [TEXT] -o OUT: a text for a pen plotter, laser or engraver, in
// millimetres, laid out, ordered, as SVG, G-code or HPGL.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "draw/lengths.h"
#include "draw/plot_job.h"
#include "formats/svg_path.h"
#include "formats/text.h"
#include "strokefont/arguments.h"
#include "strokefont/common.h"
#include "strokefont/encoding_option.h"
#include "strokefont/fallback_option.h"
#include "strokefont/machines_file.h"
#include "strokefont/subcommands.h"

namespace strokefont {

namespace {

// Turns a parsed command line into one plotted drawing. The parser writes plain numbers and flags
// straight into the job, while lengths, names and pairs wait here as text until read_lengths
// converts them. run_plot then goes through fixed steps: it checks the output, completes the job
// from the options, the machine and the path, loads the fonts, reads the text and streams the
// drawing. A step that fails says why and ends the run, so later steps can rely on what earlier
// ones put into the job.
struct PlotOptions {
  std::string font, text, text_file, out, format;
  // Height and letter spacing carry defaults as text, so they go through the same parser as a
  // typed value; the empty ones mean that the option was not given.
  std::string height = "10mm", width, letter_spacing = "0", margin, pen_width;
  std::string page, at, align, order = "optimized", dxf, circle, copies, gap;
  std::string along;
  bool stats = false;
  std::vector<std::string> fallbacks;
  draw::PlotJob job;
};

// The extension without its dot is also the format name that form_of looks up, so one added here
// must be known to plot_format_named too, or the file would be written as SVG.
const OutputKinds kPlotOutput = {{".svg", false}, {".gcode", false}, {".nc", false},
                                 {".ngc", false}, {".hpgl", false},  {".plt", false},
                                 {".dxf", false}};

// By --format, else by the output's extension (output_allowed has checked it); standard
// output is SVG unless --format says otherwise.
draw::PlotFormat form_of(const PlotOptions& o) {
  // The last dot counts: "a.b.nc" gives "nc". A name with no dot is taken whole, since npos + 1 is
  // 0. For "-" the kind is just --format, which may be empty.
  const std::string kind =
      !o.format.empty() || o.out == "-" ? o.format : o.out.substr(o.out.rfind('.') + 1);
  return draw::plot_format_named(kind).value_or(draw::PlotFormat::kSvg);
}

// A length option's value in mm; the job bounds it.
std::optional<double> length_option(const char* name, const std::string& text) {
  const auto mm = draw::parse_length(text);
  // The message is given here, where the option's name is known, so callers only test the result
  // and stay quiet.
  if (!mm)
    usage_error(std::string(name) + ": '" + text +
                "' is not a length (a number with mm, cm, in or pt; mm when bare)");
  return mm;
}

// The options' text read into the job; false after saying which one is not what it should be.
bool read_lengths(PlotOptions& o) {
  // A reference into the job, so what is set through s below lands in o.job.
  draw::PlotSettings& s = o.job.layout;
  // From here to --page each value is parsed before any is tested, so one run reports all the
  // wrong ones among them rather than just the first.
  const auto height = length_option("--height", o.height);
  // No --width becomes 0, which is handed to the layout as it is.
  const auto width = o.width.empty() ? std::optional<double>(0) : length_option("--width", o.width);
  const auto spacing = length_option("--letter-spacing", o.letter_spacing);
  // Not given is not 0: the job says of a setting given that the form leaves it out.
  const auto given = [](const std::string& text, const char* name) {
    // This 0 is a placeholder that lets the joint test below pass; it is not copied into the job,
    // because the assignments ask again whether the text was empty.
    return text.empty() ? std::optional<double>(0) : length_option(name, text);
  };
  const auto margin = given(o.margin, "--margin");
  const auto pen_width = given(o.pen_width, "--pen-width");
  // The default pair is a placeholder in the same way: not giving --at must not look like a pair
  // that failed to parse.
  const auto at = o.at.empty() ? std::optional<draw::LengthPair>(draw::LengthPair{})
                               : draw::parse_length_pair(o.at);
  if (!at) usage_error("--at: '" + o.at + "' is not X,Y, two lengths (mm when bare)");
  // An empty page stands both for "not given" and for "not readable", so the tests below also look
  // at o.page to tell the two apart.
  const auto page = o.page.empty() ? std::nullopt : draw::parse_page(o.page);
  if (!o.page.empty() && !page)
    usage_error("--page: '" + o.page + "' is not A3, A4, A5, letter or WxH with a unit");
  // Nothing has been stored yet when this returns. Past it, every optional except page holds a
  // value and can be dereferenced.
  if (!height || !width || !spacing || !margin || !pen_width || !at || (!o.page.empty() && !page))
    return false;
  s.height = *height;
  s.width = *width;
  s.letter_spacing = *spacing;
  // On a circle the text is centred on its angle unless --align says otherwise.
  s.align = draw::align_named(o.align.empty() && !o.circle.empty() ? "center" : o.align);
  // The circle, the gap and the copies are read only after the values above proved good, and the
  // first wrong one ends the reading. When one is not given, its field in the job stays as it was.
  if (!o.circle.empty()) {
    const auto radius = length_option("--circle", o.circle);
    if (!radius) return false;
    o.job.circle = *radius;
  }
  if (!o.gap.empty()) {
    const auto gap = length_option("--gap", o.gap);
    if (!gap) return false;
    o.job.gap = *gap;
  }
  if (!o.copies.empty()) {
    unsigned long columns = 0, rows = 0;
    char x = 0, rest = 0;
    // Exactly three conversions must succeed. "3x2" gives 3, 'x' and 2; "3x" stops at two; "3x2a"
    // fills rest as well and makes four, which is how trailing characters are noticed.
    if (std::sscanf(o.copies.c_str(), "%lu%c%lu%c", &columns, &x, &rows, &rest) != 3 ||
        (x != 'x' && x != 'X') || o.copies[0] == '-') {
      usage_error("--copies: '" + o.copies + "' is not NxM, columns by rows (3x2)");
      return false;
    }
    o.job.columns = columns;
    o.job.rows = rows;
  }
  // Margin, pen width and position replace the job's own values only when given, so that a
  // placeholder 0 never passes for a setting.
  if (!o.margin.empty()) o.job.margin = *margin;
  if (!o.pen_width.empty()) o.job.pen_width = *pen_width;
  if (!o.at.empty()) o.job.at = *at;
  // Stored even when empty: by now that can only mean that --page was not given.
  o.job.page = page;
  // The parser has already limited --order to its three names; the fallback only covers a name the
  // lookup does not know.
  o.job.order = draw::plot_order_named(o.order).value_or(draw::PlotOrder::kOptimized);
  o.job.format = form_of(o);
  o.job.font_name = o.font;
  // The parser admits just "2000" and "r12", so whatever is not r12 is 2000. Without --dxf the
  // job's field is left untouched.
  if (!o.dxf.empty())
    o.job.dxf = o.dxf == "r12" ? draw::DxfVersion::kR12 : draw::DxfVersion::kR2000;
  o.job.stats = o.stats;
  return true;
}

// The text, of the argument or the file (whose CR LF line ends the layout takes as LF).
std::optional<std::string> text_of(const PlotOptions& o) {
  // The parser refuses TEXT together with --text-file, so the argument is used only when no file
  // is named. It may be empty here; run_plot decides about that.
  if (o.text_file.empty()) return o.text;
  const auto read = o.text_file == "-" ? read_standard_input() : read_text_file(o.text_file);
  if (!read) return std::nullopt;
  // A file holds UTF-8 text; a NUL or a byte that is not UTF-8 says it is some other file.
  if (const auto e = formats::text_problem(*read)) {
    // The message names the source that was read, since "-" alone would tell the user little.
    error(o.text_file == "-" ? "standard input" : o.text_file, error_text(*e));
    return std::nullopt;
  }
  return read;
}

// --along FILE: the first path of an SVG file, in mm. False after saying what is wrong.
bool read_along(PlotOptions& o) {
  // Without --along the job's path stays as it was, and that counts as success.
  if (o.along.empty()) return true;
  const auto text = read_text_file(o.along);
  if (!text) return false;
  const auto path = formats::first_path_mm(*text, 0.002);
  if (!path.ok()) {
    error(o.along, error_text(path.error()));
    return false;
  }
  // The path's points and the drawing's are different types, so they are copied one by one, in
  // order, and the finished list is moved into the job.
  std::vector<draw::Vec2> points;
  for (const formats::PathPoint& p : path.value()) points.push_back({p.x, p.y});
  o.job.along = std::move(points);
  return true;
}

// --machines: the built-in machines and the user's, a line each.
// The user's file is read first: when it is wrong, that is said and nothing is listed.
void list_machines() {
  const auto mine = read_machines();
  // Said already, with the file, the line and the key: the parser has nothing to add.
  if (!mine) throw CLI::RuntimeError("", kStatusFailed);
  // Names are padded to 14 characters so that the descriptions line up; the built-in machines come
  // first, then the user's in the order read_machines gives them.
  for (const draw::Machine& m : draw::builtin_machines())
    std::printf("%-14s %s\n", m.name.c_str(), m.description.c_str());
  for (const UserMachine& m : *mine)
    std::printf("%-14s %s (%s, from %s)\n", m.name.c_str(),
                m.description.empty() ? "yours" : m.description.c_str(), m.base.c_str(),
                machines_path().c_str());
}

// A machine of the user's file named by --machine becomes the built-in one it starts from,
// with its parts under those of the command line. False after saying what is wrong.
bool resolve_machine(draw::PlotJob& job) {
  // A built-in name wins over a user's machine of the same name. Returning here also means that
  // the user's file is not read, so a mistake in it cannot stop a plot that does not need it.
  if (job.machine.empty() || draw::builtin_machine(job.machine)) return true;
  const auto mine = read_machines();
  if (!mine) return false;
  for (const UserMachine& m : *mine)
    if (m.name == job.machine) {
      // The title keeps the user's own name and description, because the next line replaces the
      // name in job.machine by that of the base.
      job.machine_title = m.name + (m.description.empty() ? "" : " (" + m.description + ")");
      job.machine = m.base;
      job.parts = over(m.parts, job.parts);
      return true;
    }
  // No machine matched, so the message lists every name that would have been accepted, the
  // built-in ones first.
  std::string names;
  for (const draw::Machine& b : draw::builtin_machines()) names += b.name + ", ";
  for (const UserMachine& m : *mine) names += m.name + ", ";
  // Each name was added with ", " after it; taking two characters off the end removes the last
  // separator.
  usage_error("--machine: \"" + job.machine + "\" is none of " + names.substr(0, names.size() - 2) +
              " (yours are in " + machines_path() + ")");
  return false;
}

// The job's error in the command's words: a setting is its option, the text is TEXT or the
// text file.
void say_error(const PlotOptions& o, const formats::Error& e) {
  // An error about anything but the text concerns a setting, so it is reported as a usage error.
  // One about the text is put down to TEXT or to the file, whichever supplied it.
  if (e.parameter != "text") {
    usage_error(error_text(e));
  } else if (o.text_file.empty()) {
    usage_error("TEXT " + e.says.spelled(option_spelling));
  } else {
    error(o.text_file, e.says.spelled(option_spelling));
  }
}

// Returns the exit status. The options are changed on the way: the job in them is completed step
// by step before it is drawn.
int run_plot(PlotOptions& o) {
  std::vector<std::string> inputs = font_inputs(o.font, o.fallbacks);
  // Files that will be read are gathered so that the output can be checked against them before any
  // is opened. Standard input is not a file and is left out.
  if (!o.text_file.empty() && o.text_file != "-") inputs.push_back(o.text_file);
  if (!o.along.empty()) inputs.push_back(o.along);
  if (!output_allowed(o.out, kPlotOutput, inputs)) return kStatusFailed;
  // Evaluated from left to right and stopped at the first failure, so only that step's messages
  // appear.
  if (!read_lengths(o) || !resolve_machine(o.job) || !read_along(o)) return kStatusFailed;
  const auto fonts = load_text_fonts(o.font, o.job.encoding, o.fallbacks);
  if (!fonts) return kStatusFailed;
  // Points into fonts, which therefore has to stay alive until the drawing is done.
  const fontfile::LoadedFont* font = &fonts->font;
  // The encoding in the job went into the loading as the one asked for; from here on it is the one
  // the loading settled on.
  o.job.encoding = fonts->encoding;
  o.job.fallbacks = fonts->fallbacks.layout();
  // Read after the fonts, so with --text-file - a font that fails to load is reported before
  // standard input is consumed.
  const auto text = text_of(o);
  if (!text) return kStatusFailed;
  // Only an empty argument is refused here, as it usually means a forgotten TEXT; an empty text
  // file goes on to the job.
  if (text->empty() && o.text_file.empty()) {
    usage_error("TEXT is empty or not given (a TEXT or --text-file F); there is nothing to plot");
    return kStatusFailed;
  }
  // Declared outside the lambda, which can only return true or false, to carry the figures out of
  // it.
  std::optional<draw::PlotStats> stats;
  // The job writes its drawing through the sink as it goes. Its errors are worded inside the
  // lambda, where the result is at hand, and false reports the failure to the writer.
  const bool written = write_output_streamed(o.out, [&](const draw::Sink& sink) {
    const auto r = draw::plot_job(*font, *text, o.job, &sink);
    if (!r.ok()) {
      say_error(o, r.error());
      return false;
    }
    for (const std::string& w : r.value().warnings) error(o.font, w);
    // Settings the chosen form has no use for are only warned about; the plot still succeeds.
    for (const formats::Error& u : r.value().unused)
      usage_error("warning: " + option_spelling({u.parameter, {}, false}) + " " +
                  u.says.spelled(option_spelling) + "; it is left out");
    stats = r.value().stats;
    return true;
  });
  // The figures are set just before the lambda returns true, so reading them below depends on
  // leaving here otherwise.
  if (!written) return kStatusFailed;
  // Standard error keeps the figures out of a drawing that goes to standard output.
  if (o.stats) std::fputs(draw::stats_text(*stats).c_str(), stderr);
  // The drawing has been written in either case; a font beyond its limits only changes the exit
  // status.
  return font->within_limits() ? kStatusOk : kStatusOutOfLimits;
}

}  // namespace

// Declares the options and returns the runner, which must be called after parsing, when the
// options hold their values.
Runner add_plot(CLI::App& app) {
  // The parser keeps references to these fields after this function returns. The runner's copy of
  // the pointer keeps them alive, so the runner has to outlive the parsing.
  auto o = std::make_shared<PlotOptions>();
  CLI::App* sub = app.add_subcommand(
      "plot", "Set a text for a pen plotter, laser or engraver: SVG in mm, G-code, HPGL or DXF");
  sub->add_option("FONT", o->font, "the font file (.skf)")->required();
  // Not marked as required, since --text-file may take its place; run_plot reports when neither
  // gives a text.
  auto* text = sub->add_option("TEXT", o->text, "the text, UTF-8; a line end or \\n starts a line");
  auto* file = sub->add_option("--text-file", o->text_file,
                               "the text from a file of UTF-8 text; - is standard input")
                   ->type_name("FILE");
  text->excludes(file);
  sub->add_option("-o,--output", o->out,
                  "the drawing: .svg, .gcode, .nc, .ngc, .hpgl, .plt or .dxf; - is SVG (or "
                  "--format) on standard output")
      ->required();
  sub->add_option("--format", o->format, "svg, gcode, hpgl or dxf, whatever the output's name")
      ->check(CLI::IsMember({"svg", "gcode", "hpgl", "dxf"}));
  sub->add_option("--height", o->height,
                  "the cap height, base line to cap line: 10mm, 0.5in, 12pt (default 10mm)")
      ->type_name("LENGTH");
  sub->add_option("--width", o->width, "wrap lines at spaces to this width")->type_name("LENGTH");
  sub->add_option("--align", o->align,
                  "left, center or right, within --width or the widest line (on a --circle: "
                  "starting, centred on or ending at --angle); justify: wrapped lines fill "
                  "--width")
      ->check(CLI::IsMember({"left", "center", "right", "justify"}));
  sub->add_option("--letter-spacing", o->letter_spacing, "added to every advance (default 0)")
      ->type_name("LENGTH");
  // Bound directly to the job because it is a plain factor, not a length with a unit.
  sub->add_option("--line-spacing", o->job.layout.line_spacing,
                  "base line to base line in descender-to-cap heights (default 1.5)")
      ->check(a_number());
  sub->add_option("--order", o->order,
                  "optimized (default): the least pen-up travel found; nearest: nearest "
                  "neighbour only; as-drawn: reading order")
      ->check(CLI::IsMember({"optimized", "nearest", "as-drawn"}));
  sub->add_flag("--stats", o->stats, "print runs, lengths, travel and drawing time on stderr");
  sub->add_option("--circle", o->circle,
                  "set each line's base line on a circle of this radius about the origin, "
                  "clockwise over the top; later lines inward")
      ->type_name("LENGTH");
  sub->add_option("--along", o->along,
                  "set the text along the first <path> of an SVG file, from its start (--align "
                  "along it)")
      ->type_name("FILE.svg");
  sub->add_option("--angle", o->job.angle,
                  "where on the circle the text stands, degrees (90: the top, the default)")
      ->check(a_number());
  sub->add_flag("--inside", o->job.inside,
                "read the circle from its centre: counter-clockwise, for the bottom of a badge");
  sub->add_flag("--mirror", o->job.mirror, "x to -x, for engraving the back of glass or acrylic");
  sub->add_option("--rotate", o->job.rotate,
                  "turn the drawing by DEG counter-clockwise about its lower-left corner")
      ->type_name("DEG")
      ->check(a_number());
  sub->add_option("--copies", o->copies, "a grid of the same drawing, columns by rows (3x2)")
      ->type_name("NxM");
  sub->add_option("--gap", o->gap, "between copies (default 5mm)")->type_name("LENGTH");
  sub->add_option("--at", o->at,
                  "the drawing's lower-left corner on the machine (G-code, HPGL, DXF; default 0,0)")
      ->type_name("X,Y");
  sub->add_option("--machine", o->job.machine,
                  "the controller: grbl-pen (the default), grbl-servo, grbl-laser, marlin-servo, "
                  "marlin-laser, hpgl-pen, or one of machines.toml; --machines lists them")
      ->type_name("NAME");
  // Triggered while the line is being parsed, before the required options are checked, so "plot
  // --machines" works without a FONT or an output.
  sub->add_flag_callback(
         "--machines",
         [] {
           list_machines();
           // Ends the parsing as a success, so no plot is run after the list.
           throw CLI::Success();
         },
         "list the machines, built in and of machines.toml, and stop")
      ->trigger_on_parse();
  // A short name for the job's own parts: values given here are the command line's, which
  // resolve_machine later lays over those of a user's machine.
  draw::MachineParts& parts = o->job.parts;
  sub->add_option(
         "--pen-up", parts.pen_up,
         "G-code that lifts the pen, lengths in mm (grbl-pen: 'G0 Z5'); \\n starts another "
         "line")
      ->type_name("GCODE");
  sub->add_option("--pen-down", parts.pen_down,
                  "G-code that lowers the pen (grbl-pen: 'G1 Z-0.5 F300')")
      ->type_name("GCODE");
  sub->add_option("--dwell", parts.dwell, "seconds to wait after each pen move (G4)")
      ->check(a_number());
  sub->add_option("--power", parts.power, "a laser's power, its S (grbl-laser: 1000)")
      ->check(a_number());
  sub->add_option("--feed", parts.feed, "drawing feed rate, mm/min (default 1000)")
      ->check(a_number());
  sub->add_option("--travel-feed", parts.travel_feed,
                  "travel as G1 at this feed, mm/min, for machines that need one (default: G0)")
      ->check(a_number());
  sub->add_option("--preamble", parts.preamble, "G-code written first, after G21 (or G20) and G90")
      ->type_name("GCODE");
  sub->add_option("--postamble", parts.postamble,
                  "G-code written last (default the program's end, M2)")
      ->type_name("GCODE");
  // Capturing parts refers to the field in the shared options, not to a local of this function, so
  // the callback still works during parsing. It only ever sets true; without the flag the field is
  // left alone.
  sub->add_flag_callback(
      "--inch", [&parts] { parts.inch = true; },
      "G20: the file's lengths and feeds in inches, those of the machine's commands "
      "converted from mm");
  sub->add_option("--page", o->page, "SVG page: A4, A3, A5, letter or WxH with a unit")
      ->type_name("PAGE");
  sub->add_flag("--landscape", o->job.landscape, "turn the page sideways");
  sub->add_option("--margin", o->margin,
                  "from the page's top-left corner to the text's (default 10mm)")
      ->type_name("LENGTH");
  sub->add_option("--pen-width", o->pen_width, "the SVG's line width (default 0.3mm)")
      ->type_name("LENGTH");
  sub->add_option("--dxf", o->dxf,
                  "the DXF's version: 2000 (LWPOLYLINE, the default) or r12 (POLYLINE, for older "
                  "programs)")
      ->check(CLI::IsMember({"2000", "r12"}));
  sub->add_option("--layer", o->job.layer, "the DXF's layer (default TEXT)")->type_name("NAME");
  add_encoding_option(sub, o->job.encoding);
  add_fallback_option(sub, o->fallbacks);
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
  // The pointer is captured by value, and run_plot works on the shared options themselves, not on
  // a copy.
  return [o] { return run_plot(*o); };
}

}  // namespace strokefont
