/*
 * Takes a plot job from its settings to the finished file, or to the bare runs. The settings are
 * checked first, then the machine is chosen, the text is laid out, bent, turned and repeated, its
 * runs are ordered, and one of four writers produces the output. A frame travels beside the runs
 * through these steps and must follow each change to them, since the page check, HPGL's range and
 * the SVG's size all rest on it. Problems that stop the job come back as errors that mostly name
 * the setting; settings that merely have no effect are collected in the result.
 */
#include "draw/plot_job.h"

#include <cmath>
#include <cstdio>
#include <tuple>
#include <utility>

namespace draw {

namespace {

using formats::Error;
using formats::Says;
using formats::setting;

// Touches A to Z alone and so does not depend on the locale.
std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// This and the functions below give a setting's value or its default. The job keeps the optionals
// themselves, so that unused_settings can still tell a value that was given from one that was not.
LengthPair at_of(const PlotJob& j) {
  return j.at.value_or(LengthPair{});
}
double margin_of(const PlotJob& j) {
  return j.margin.value_or(10);
}
double pen_width_of(const PlotJob& j) {
  return j.pen_width.value_or(0.3);
}
double angle_of(const PlotJob& j) {
  return j.angle.value_or(90);
}
double gap_of(const PlotJob& j) {
  return j.gap.value_or(5);
}
std::string layer_of(const PlotJob& j) {
  return j.layer.value_or("TEXT");
}

enum class Sign { kPositive, kNotNegative, kAny };

// A length's problem, or nothing: within 10 m either way, of the sign asked.
std::optional<Error> length_problem(const char* name, double mm, Sign sign) {
  // A nan or inf fails the isfinite test and is refused. Zero passes unless the sign asked is
  // positive; kAny takes -10000 to 10000.
  const double least = sign == Sign::kAny ? -kMostLengthMm : 0;
  if (std::isfinite(mm) && mm >= least && mm <= kMostLengthMm &&
      (sign != Sign::kPositive || mm > 0))
    return std::nullopt;
  const char* kind = sign == Sign::kPositive      ? "a positive length"
                     : sign == Sign::kNotNegative ? "a length, not negative,"
                                                  : "a length";
  return Error{"", shown_number(mm) + " mm is not " + kind + " of at most 10 m", name};
}

// Every floating setting of the job, each by its name: none may be nan or inf, given or not,
// whether or not the file's form takes it.
std::optional<Error> finite_settings_problem(const PlotJob& j) {
  const PlotSettings& s = j.layout;
  const MachineParts& p = j.parts;
  // A setting that was not given stands here as nullopt and is skipped. The two sides of "at" and
  // of "page" share a name, so either one is reported under the setting the user knows.
  const std::pair<const char*, std::optional<double>> all[] = {
      {"height", s.height},
      {"width", s.width},
      {"letter_spacing", s.letter_spacing},
      {"line_spacing", s.line_spacing},
      {"at", j.at ? std::optional(j.at->x) : std::nullopt},
      {"at", j.at ? std::optional(j.at->y) : std::nullopt},
      {"circle", j.circle},
      {"angle", j.angle},
      {"rotate", j.rotate},
      {"gap", j.gap},
      {"page", j.page ? std::optional(j.page->width) : std::nullopt},
      {"page", j.page ? std::optional(j.page->height) : std::nullopt},
      {"margin", j.margin},
      {"pen_width", j.pen_width},
      {"dwell", p.dwell},
      {"power", p.power},
      {"feed", p.feed},
      {"travel_feed", p.travel_feed}};
  for (const auto& [name, v] : all)
    if (v)
      if (auto e = finite_problem(name, *v)) return e;
  // The path's points are not single settings, so they are checked apart from the table.
  if (j.along)
    for (const Vec2& q : *j.along)
      if (!std::isfinite(q.x) || !std::isfinite(q.y))
        return Error{"", "the path has a point that is not a finite number", "along"};
  return std::nullopt;
}

std::optional<Error> settings_problem(const PlotJob& j) {
  const PlotSettings& s = j.layout;
  // This must stay ahead of the range checks below, which can then rely on finite numbers.
  if (auto e = finite_settings_problem(j)) return e;
  // Defaults are checked along with given values, and the first problem in this order is returned.
  // A width of 0 is let through because it means no wrapping.
  for (auto e :
       {length_problem("height", s.height, Sign::kPositive),
        s.width == 0 ? std::nullopt : length_problem("width", s.width, Sign::kPositive),
        length_problem("letter_spacing", s.letter_spacing, Sign::kAny),
        outside_problem("line_spacing", s.line_spacing, 0.01, 100),
        length_problem("at", at_of(j).x, Sign::kAny), length_problem("at", at_of(j).y, Sign::kAny),
        length_problem("margin", margin_of(j), Sign::kNotNegative),
        length_problem("pen_width", pen_width_of(j), Sign::kPositive)})
    if (e) return e;
  if (auto e = dxf_layer_problem(layer_of(j))) return e;
  if (s.align == Align::kJustify && s.width == 0)
    return Error{"", "justify stretches wrapped lines to the width: give a width", "align"};
  // Both sides must be positive before the layout is compared with the page; turning the page to
  // landscape later does not change that.
  if (j.page)
    for (const double side : {j.page->width, j.page->height})
      if (auto e = length_problem("page", side, Sign::kPositive)) return e;
  return std::nullopt;
}

// The finest step the file writes: a grid unit smaller than it would put every point of a
// glyph in one place.
double resolution_mm(PlotFormat f) {
  return f == PlotFormat::kHpgl ? 1 / kHpglUnitsPerMm : 0.001;
}

const char* format_name(PlotFormat f) {
  switch (f) {
    case PlotFormat::kSvg:
      return "SVG";
    case PlotFormat::kGcode:
      return "G-code";
    case PlotFormat::kHpgl:
      return "HPGL";
    case PlotFormat::kDxf:
      break;
  }
  return "DXF";
}

// Refuses a height at which neighbouring grid points would fall together in the written file.
std::optional<Error> height_problem(const fontfile::LoadedFont& font, const PlotJob& j) {
  const Metrics m = font_metrics(font);
  const double scale = plot_scale(m, j.layout.height);
  const double step = resolution_mm(j.format);
  if (scale >= step) return std::nullopt;
  // The scale grows in proportion to the height, so the least height is the given one times step /
  // scale. For 0.01 mm over 21 grid units and a step of 0.001 mm, that is 0.021 mm.
  return Error{"",
               shown_number(j.layout.height) + " mm makes a grid unit " + shown_number(scale) +
                   " mm, finer than the " + shown_number(step) + " mm that " +
                   format_name(j.format) + " is written in; give at least " +
                   shown_number(j.layout.height / scale * step) + " mm",
               "height"};
}

// Whether the drawing's corners, moved by `at`, lie within HPGL's coordinates.
std::optional<Error> hpgl_range_problem(const Frame& f, const PlotJob& j) {
  // The four edges of the frame are enough, since the drawing lies between them. Both signs count,
  // as "at" may be negative.
  const double most = kHpglMostUnits / kHpglUnitsPerMm;
  const LengthPair at = at_of(j);
  for (const double v : {at.x + f.x0, at.y + f.y0, at.x + f.x1, at.y + f.y1})
    if (std::abs(v) > most)
      return Error{"",
                   "the drawing, " + format_mm(f.width()) + " x " + format_mm(f.height()) +
                       " mm from " + format_mm(at.x) + "," + format_mm(at.y) +
                       " mm, reaches past the " + shown_number(most / 1000) +
                       " m either way that HPGL's coordinates reach",
                   "at"};
  return std::nullopt;
}

// The margin is counted once each way, at the left and the top, so text 190 mm wide at a margin of
// 10 just fits a page of 200.
std::optional<Error> page_problem(const PlotText& p, const PlotJob& j, const PageSize& page) {
  if (margin_of(j) + p.frame_width <= page.width && margin_of(j) + p.ink_height <= page.height)
    return std::nullopt;
  return Error{"",
               "the text, " + format_mm(p.frame_width) + " x " + format_mm(p.ink_height) +
                   " mm at a margin of " + format_mm(margin_of(j)) + " mm, does not fit on " +
                   format_mm(page.width) + " x " + format_mm(page.height) + " mm",
               "page"};
}

const char* format_name(PlotFormat f);

// The machine the job names, with its parts; a G-code machine for an HPGL file (or the other
// way round) is refused.
formats::Result<Machine> machine_of(const PlotJob& j) {
  // The machine is returned as a copy with the job's parts applied, so the built-in table stays as
  // it was.
  const bool hpgl = j.format == PlotFormat::kHpgl;
  if (j.machine.empty()) {
    // The default name is in the built-in table, so the pointer is not null here. Renaming that
    // entry without the constant would break this line.
    Machine plain = *builtin_machine(kDefaultMachine);
    if (hpgl) plain = Machine{};  // a plotter of its own speed
    return with_parts(plain, j.parts);
  }
  const Machine* m = builtin_machine(j.machine);
  if (!m) {
    std::string names;
    // The message lists the names from the table itself, so a new machine appears in it without a
    // change here.
    for (const Machine& b : builtin_machines()) names += (names.empty() ? "" : ", ") + b.name;
    return Error{"", "\"" + j.machine + "\" is none of " + names, "machine"};
  }
  // SVG and DXF are not written for a controller, so with them either kind of machine is accepted;
  // its name must still be known, and its feeds serve the stats.
  const bool machine_file = j.format == PlotFormat::kGcode || hpgl;
  if (machine_file && m->hpgl != hpgl)
    return Error{
        "", m->name + " takes " + (m->hpgl ? "HPGL" : "G-code") + ", not " + format_name(j.format),
        "machine"};
  return with_parts(*m, j.parts);
}

// The settings given that the file's form leaves out, each named once.
std::vector<Error> unused_settings(const PlotJob& j) {
  // These are notes rather than errors: the job goes on and its caller gets the list in the
  // result.
  std::vector<Error> out;
  const std::string why = std::string("does not apply to ") + format_name(j.format);
  auto note = [&](bool given, const char* name) {
    if (given) out.push_back(Error{"", why, name});
  };
  const bool svg = j.format == PlotFormat::kSvg;
  const bool gcode = j.format == PlotFormat::kGcode;
  const MachineParts& p = j.parts;
  note(!svg && j.page.has_value(), "page");
  note(!svg && j.landscape, "landscape");
  note(!svg && j.margin.has_value(), "margin");
  note(!svg && j.pen_width.has_value(), "pen_width");
  note(svg && j.at.has_value(), "at");
  // Both kinds of machine file use the machine and the feed, so these two are tested apart from
  // the G-code settings in the loop below.
  note(!gcode && j.format != PlotFormat::kHpgl && !j.machine.empty(), "machine");
  note(!gcode && j.format != PlotFormat::kHpgl && p.feed.has_value(), "feed");
  const bool dxf = j.format == PlotFormat::kDxf;
  note(!dxf && j.dxf.has_value(), "dxf");
  note(!dxf && j.layer.has_value(), "layer");
  // The shape's settings that only go with another.
  auto only_with = [&](bool given, const char* name, const char* with) {
    if (given) out.push_back(Error{"", Says("applies only with ") + setting(with), name});
  };
  only_with(!j.circle && j.angle.has_value(), "angle", "circle");
  only_with(!j.circle && j.inside, "inside", "circle");
  // One column and one row make a single copy, which has no neighbour for a gap to separate.
  only_with(j.columns * j.rows == 1 && j.gap.has_value(), "gap", "copies");
  // These parts reach the G-code writer alone, so each is noted for the other three forms.
  for (const auto& [given, name] : {std::pair<bool, const char*>{p.pen_up.has_value(), "pen_up"},
                                    {p.pen_down.has_value(), "pen_down"},
                                    {p.dwell.has_value(), "dwell"},
                                    {p.power.has_value(), "power"},
                                    {p.travel_feed.has_value(), "travel_feed"},
                                    {p.preamble.has_value(), "preamble"},
                                    {p.postamble.has_value(), "postamble"},
                                    {p.inch.has_value(), "inch"}})
    note(!gcode && given, name);
  return out;
}

// The text bent, mirrored, turned and repeated as the job asks; `frame` follows it.
std::optional<Error> shape(PlotText& p, const PlotJob& j, const Metrics& m, Frame& frame) {
  // The order of the steps matters: bending needs the layout's own base line, mirroring and
  // turning act on the bent text, and the copies repeat the finished drawing. Where a step changes
  // the extent, frame is taken anew before the next one uses it.
  if (j.circle) {
    const double r = *j.circle;
    if (auto e = length_problem("circle", r, Sign::kPositive)) return e;
    Runs layout = p.runs;  // back in the layout's frame: the first base line at y 0
    layout.translate({-p.shift.x, -p.shift.y});
    const Frame ink = extent_of(layout);
    const double letter = m.height() * p.scale;
    // The distance from the centre to the ink nearest it. Inside the circle the letters' tops
    // point inward, outside it their descenders do: with r = 20 and ink from -3 to 12, it is 8
    // inside and 17 outside. At 0 or below, the ink would cross the centre.
    const double innermost = j.inside ? r - ink.y1 : r + ink.y0;
    if (r <= letter || innermost <= 0)
      return Error{"",
                   shown_number(r) +
                       " mm is too small: a letter's inside would turn "
                       "inside out; give more than " +
                       shown_number(std::max(letter, j.inside ? ink.y1 : -ink.y0)) + " mm",
                   "circle"};
    if (auto e = outside_problem("angle", angle_of(j), -360, 360)) return e;
    CircleText c;
    c.radius = r;
    c.angle = angle_of(j);
    c.inside = j.inside;
    // The share of the free room that goes before the text: none for left, all for right, half for
    // the other alignments.
    c.start = j.layout.align == Align::kLeft ? 0 : j.layout.align == Align::kRight ? 1 : 0.5;
    p.runs = bent_on_circle(layout, c, p.layout.width * p.scale);
    frame = extent_of(p.runs);
  }
  // This comes after the circle's block, which has already bent the runs when both are given; the
  // job then ends in an error, so those runs are not used.
  if (j.along) {
    if (j.circle)
      return Error{"", Says("takes the place of ") + setting("circle") + "; give one or the other",
                   "along"};
    const double length = path_length(*j.along);
    const double box = p.layout.width * p.scale;
    // Written as !(length > 0) so that a nan length is refused too, which length <= 0 would let
    // pass.
    if (j.along->size() < 2 || !(length > 0)) return Error{"", "the path has no length", "along"};
    if (box > length)
      return Error{"",
                   "the text, " + format_mm(box) + " mm long, is longer than the path, " +
                       format_mm(length) + " mm",
                   "along"};
    Runs layout = p.runs;
    // The shift is undone as for the circle, so that the first base line, not the lowest ink,
    // follows the path.
    layout.translate({-p.shift.x, -p.shift.y});
    // The text is known to fit by now, so length - box is not negative. A text of 60 mm centred on
    // a path of 100 mm leaves 40 mm free and passes -20; left and justified text passes 0.
    const double share = j.layout.align == Align::kCenter  ? 0.5
                         : j.layout.align == Align::kRight ? 1
                                                           : 0;
    p.runs = bent_along(layout, *j.along, -(length - box) * share);
    frame = extent_of(p.runs);
  }
  // The frame itself is kept, as the mirroring is done within it.
  if (j.mirror) p.runs = mirrored(p.runs, frame);
  if (j.rotate != 0) {
    if (auto e = outside_problem("rotate", j.rotate, -360, 360)) return e;
    p.runs = rotated(p.runs, j.rotate);
    // After a turn the frame is the ink's extent, even where a width had made it a box before.
    frame = extent_of(p.runs);
  }
  if (j.columns != 1 || j.rows != 1) {
    // The zeros are tested by themselves, since their product would pass the upper limit. The
    // limit keeps the number of runs from growing without bound.
    if (j.columns == 0 || j.rows == 0 || j.columns * j.rows > 10000)
      return Error{"",
                   std::to_string(j.columns) + "x" + std::to_string(j.rows) +
                       " is not a grid of 1 to 10000 copies",
                   "copies"};
    if (auto e = length_problem("gap", gap_of(j), Sign::kNotNegative)) return e;
    p.runs = copies(p.runs, frame, j.columns, j.rows, gap_of(j));
    const Frame all = extent_of(p.runs);
    // Only the far edges may grow, and they do not shrink: a frame wider than its ink, as a box
    // is, keeps its size.
    frame.x1 = std::max(frame.x1, all.x1);
    frame.y1 = std::max(frame.y1, all.y1);
  }
  return std::nullopt;
}

// The order asked for, and how the stats name it.
std::pair<Order, std::string> order_of(PlotOrder order, const Runs& runs, Vec2 start) {
  // start is where the pen stands before the first run; the as-drawn order has no use for it.
  if (order == PlotOrder::kAsDrawn) return {as_drawn_order(runs), "as drawn"};
  if (order == PlotOrder::kNearest) return {nearest_neighbour_order(runs, start), "nearest"};
  OptimizedOrder o = optimized_order(runs, start);
  // The optimizer reports which starting order led to its result, and the stats say so to the
  // user.
  return {std::move(o.order), o.start == OrderStart::kAsDrawn
                                  ? "optimized, from reading order (shorter than nearest)"
                                  : "optimized, from nearest neighbour (shorter than as drawn)"};
}

std::string machine_file(const PlotJob& j, const Machine& m, const PlotStats& s,
                         const std::optional<PageSize>& page, const Runs& drawn,
                         std::string_view text, const Sink* sink) {
  // Each branch hands the runs to one writer. With a sink the bytes go there and the returned
  // string is empty; without one they are returned.
  if (j.format == PlotFormat::kSvg) {
    SvgPlot svg;
    // Without a page the sheet is cut to the drawing with a margin on every side: a frame of 80 mm
    // and a margin of 10 give 100.
    svg.width = page ? page->width : s.frame.width() + 2 * margin_of(j);
    svg.height = page ? page->height : s.frame.height() + 2 * margin_of(j);
    // Puts the frame's left edge and its top at the margin. The drawing's Y runs upward and the
    // sheet's downward, hence + y1: with x0 = -5, y1 = 12 and a margin of 10, the origin is (15,
    // 22).
    svg.origin = {margin_of(j) - s.frame.x0, margin_of(j) + s.frame.y1};
    svg.pen_width = pen_width_of(j);
    svg.title = j.font_name + ": " + one_line(text, 200);
    // The comma expression gives the sink's branch an empty string, so that both sides of the
    // choice have one type.
    return sink ? (plot_svg(drawn, svg, *sink), std::string()) : plot_svg(drawn, svg);
  }
  if (j.format == PlotFormat::kDxf) {
    const DxfPlot d{j.dxf.value_or(DxfVersion::kR2000), layer_of(j), {at_of(j).x, at_of(j).y}};
    return sink ? (plot_dxf(drawn, d, *sink), std::string()) : plot_dxf(drawn, d);
  }
  // 1 cm/s is 600 mm/min, so a feed of 1200 becomes 2 cm/s. With no machine named, 0 is passed in
  // place of a speed.
  if (j.format == PlotFormat::kHpgl) {
    // A named plotter takes its speed from the feed, mm/min as cm/s.
    const HpglPlot h{{at_of(j).x, at_of(j).y}, j.machine.empty() ? 0 : m.feed / 600};
    return sink ? (plot_hpgl(drawn, h, *sink), std::string()) : plot_hpgl(drawn, h);
  }
  // What is left is G-code, the one form that takes all the machine's commands.
  GcodePlot g;
  g.pen_up = m.pen_up;
  g.pen_down = m.pen_down;
  g.preamble = m.preamble;
  g.postamble = m.postamble;
  g.feed = m.feed;
  g.travel_feed = m.travel_feed;
  g.dwell = m.dwell;
  g.dwell_word = m.dwell_word;
  g.inch = m.inch;
  g.at = {at_of(j).x, at_of(j).y};
  const std::string built_in = m.name + " (" + m.description + ")";
  // These lines describe the job at the file's head. The text is put through one_line with a limit
  // of 60, so that a long or many-lined text stays a single comment.
  g.comments = {
      "strokefont plot",
      "machine: " + (j.machine_title.empty() ? built_in : j.machine_title + ", from " + built_in),
      "font: " + j.font_name, "text: " + one_line(text, 60),
      "cap height " + format_mm(j.layout.height) + " mm, " + std::to_string(s.lines) +
          (s.lines == 1 ? " line, " : " lines, ") + format_mm(s.frame_width) + " x " +
          format_mm(s.ink_height) + " mm from X" + format_mm(at_of(j).x) + " Y" +
          format_mm(at_of(j).y)};
  // The machine's own notes follow, such as the laser mode it counts on.
  g.comments.insert(g.comments.end(), m.notes.begin(), m.notes.end());
  if (m.inch)
    g.comments.push_back(
        "inches (G20): the lengths and feeds of the commands, given in mm, "
        "converted");
  return sink ? (plot_gcode(drawn, g, *sink), std::string()) : plot_gcode(drawn, g);
}

}  // namespace

// Case is ignored and the usual file extensions count as names, so "NC" and "ngc" both mean
// G-code.
std::optional<PlotFormat> plot_format_named(std::string_view name) {
  const std::string n = lower(name);
  if (n == "svg") return PlotFormat::kSvg;
  if (n == "gcode" || n == "nc" || n == "ngc") return PlotFormat::kGcode;
  if (n == "hpgl" || n == "plt") return PlotFormat::kHpgl;
  if (n == "dxf") return PlotFormat::kDxf;
  return std::nullopt;
}

// Unlike the formats, the orders are matched exactly, case included.
std::optional<PlotOrder> plot_order_named(std::string_view name) {
  if (name == "optimized") return PlotOrder::kOptimized;
  if (name == "nearest") return PlotOrder::kNearest;
  if (name == "as-drawn") return PlotOrder::kAsDrawn;
  return std::nullopt;
}

std::string stats_text(const PlotStats& s) {
  char buf[512];
  std::snprintf(buf, sizeof buf,
                "characters: %zu\npen-down runs: %zu\npen down: %.1f mm\norder: %s\n"
                "pen up, as drawn: %.1f mm\npen up, ordered: %.1f mm (%.3f of as drawn)\n",
                s.characters, s.runs, s.pen_down, s.order.c_str(), s.as_drawn, s.ordered,
                s.as_drawn > 0 ? s.ordered / s.as_drawn : 1.0);
  std::string text = buf;
  // Travel at the rapid rate (G0) takes what the machine makes of it, which no file says.
  if (s.travel_feed > 0)
    std::snprintf(buf, sizeof buf, "drawing time at %g mm/min, travel at %g mm/min: %.1f min\n",
                  s.feed, s.travel_feed, s.pen_down / s.feed + s.ordered / s.travel_feed);
  else
    std::snprintf(buf, sizeof buf,
                  "drawing time at %g mm/min: %.1f min, and the travel at the rapid rate\n", s.feed,
                  s.pen_down / s.feed);
  return text + buf;
}

formats::Result<PlotResult> plot_job(const fontfile::LoadedFont& font, std::string_view text,
                                     const PlotJob& job, const Sink* sink) {
  // The cheap checks of settings, machine and height come before the layout, so that a bad job
  // fails before any text is set.
  if (auto e = settings_problem(job)) return *e;
  const auto machine = machine_of(job);
  if (!machine.ok()) return machine.error();
  if (auto e = height_problem(font, job)) return *e;
  std::optional<PageSize> page = job.page;
  // The job is const, so the sides are swapped in a copy. Landscape turns whatever page is given:
  // one already wider than high becomes upright.
  if (page && job.landscape) std::swap(page->width, page->height);

  PlotResult r;
  r.unused = unused_settings(job);
  PlotText p = plot_text(font, text, job.layout, job.encoding, job.fallbacks);
  // The layout is examined before the runs, so that a text with nothing in it gets its own message
  // rather than the one about drawing no line.
  if (auto e = empty_text_problem(p.layout)) return *e;
  if (auto e = backward_spacing_problem(p.layout, job.layout.letter_spacing, p.scale, " mm"))
    return *e;
  r.warnings = missing_warnings(p.layout, MissingDrawn::kNothing);
  // A text of spaces can have characters and still no line. The steps below need at least one run.
  if (p.runs.empty())
    return Error{"", "draws no line in " + job.font_name + "; there is nothing to plot", "text"};
  // plot_text has already moved the ink's lowest point to Y 0 and the left edge to X 0, so the
  // frame starts there.
  Frame frame{0, 0, p.frame_width, p.ink_height};
  if (auto e = shape(p, job, font_metrics(font), frame)) return *e;
  // The settings are finite and bounded, so every point is; this holds it for the ordering,
  // whose searches a nan would never let end.
  for (const Vec2& q : p.runs.points())
    if (!std::isfinite(q.x) || !std::isfinite(q.y))
      return Error{"", "the drawing has a point that is not a finite number; nothing is plotted"};
  // The page check reads these two fields, so they must take the shaped frame's size before it
  // runs.
  p.frame_width = frame.width();
  p.ink_height = frame.height();
  if (page)
    if (auto e = page_problem(p, job, *page)) return *e;
  if (job.format == PlotFormat::kHpgl)
    if (auto e = hpgl_range_problem(frame, job)) return *e;

  // s refers into r, so what is filled in below is already part of the result.
  PlotStats& s = r.stats;
  s.characters = p.layout.characters;
  s.lines = p.lines_drawn;
  s.frame_width = p.frame_width;
  s.frame = frame;
  s.ink_width = p.ink_width;
  s.ink_height = p.ink_height;
  s.feed = machine.value().feed;
  s.travel_feed = machine.value().travel_feed;
  p.layout = TextLayout();  // the runs hold what is drawn; a long text's layout is large

  // "at" moves the drawing away from the machine's zero, so seen from the drawing the zero lies
  // the opposite way: with at = 20,10 the pen starts at (-20, -10).
  const Vec2 start{-at_of(job).x, -at_of(job).y};  // the machine's X0 Y0 in the drawing's frame
  Order order;
  std::tie(order, s.order) = order_of(job.order, p.runs, start);
  s.ordered = pen_up_travel(p.runs, order, start);
  // The comparison needs a second pass over the runs, so it is made only when the stats are
  // wanted.
  if (job.stats) s.as_drawn = pen_up_travel(p.runs, as_drawn_order(p.runs), start);
  // The runs are put in order here and those that then meet within the tolerance are joined. The
  // count and the pen-down length below are therefore those of the output, not of the glyphs.
  Runs drawn = ordered_runs(p.runs, order, kJoinTolerance);
  p.runs = Runs();  // drawn holds them now; the file is built without a second copy
  s.runs = drawn.size();
  s.pen_down = pen_down_length(drawn);
  // The writers are given "at" as a setting; bare runs have no writer, so it is added to their
  // points here, and bytes stays empty.
  if (job.runs_only) {
    drawn.translate({at_of(job).x, at_of(job).y});
    r.runs = std::move(drawn);
    return r;
  }
  // With a sink this leaves bytes empty, as the file has gone to the sink.
  r.bytes = machine_file(job, machine.value(), s, page, drawn, text, sink);
  return r;
}

}  // namespace draw
