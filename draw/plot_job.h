// The plot job: a text and its settings in, a machine file out (SVG in millimetres, G-code or
// HPGL), every setting checked here, so that the command and the Python module plot alike.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "draw/lengths.h"
#include "draw/machines.h"
#include "draw/plot.h"
#include "draw/plot_output.h"
#include "draw/plot_shape.h"
#include "formats/result.h"

namespace draw {

enum class PlotFormat { kSvg, kGcode, kHpgl, kDxf };
// "svg", "gcode" (or "nc", "ngc"), "hpgl" (or "plt") and "dxf", in any case.
std::optional<PlotFormat> plot_format_named(std::string_view name);

enum class PlotOrder { kOptimized, kNearest, kAsDrawn };
// "optimized", "nearest" or "as-drawn".
std::optional<PlotOrder> plot_order_named(std::string_view name);

struct PlotJob {
  PlotFormat format = PlotFormat::kSvg;
  PlotSettings layout;  // the cap height, wrapping width, alignment and spacing, in mm
  PlotOrder order = PlotOrder::kOptimized;
  formats::Encoding encoding = formats::Encoding::Latin1;
  // Fonts for the characters the font cannot draw, tried in order (see layout_text).
  std::vector<LayoutFont> fallbacks;
  std::string font_name;   // in the SVG's title and the G-code's comments
  bool stats = false;      // measure the travel as drawn too (it costs an ordering)
  bool runs_only = false;  // the ordered runs in the result, and no file

  // The machine files: where the drawing's lower-left corner goes (0,0 when not given), and
  // the machine (by name: grbl-pen for G-code when none is given, a plain plotter for HPGL)
  // with the parts given one by one.
  std::optional<LengthPair> at;
  std::string machine;
  MachineParts parts;
  // How the file's comments name a machine of the user's own that the built-in `machine` and
  // the parts stand for ("shed-laser (the shed's laser)"); empty for the built-in one itself.
  std::string machine_title;

  // The shape: the text on a circle, mirrored, turned, repeated.
  // Each setting that only some shapes or forms take is unset when not given, so that the
  // job can say of one given that it is left out.
  std::optional<double> circle;  // mm: the first base line's radius, about the origin
  std::optional<double> angle;   // degrees: where on the circle the text stands; 90, the top
  bool inside = false;           // read from the centre
  // A path (mm, Y upward) the text is set along instead, from its start, aligned along it.
  std::optional<std::vector<Vec2>> along;
  bool mirror = false;           // x to -x, for the back of glass
  double rotate = 0;             // degrees, about the drawing's lower-left corner
  size_t columns = 1, rows = 1;  // copies
  std::optional<double> gap;     // mm between copies; 5 when not given

  // The DXF's version and layer: R2000 and TEXT when not given.
  std::optional<DxfVersion> dxf;
  std::optional<std::string> layer;

  // The SVG's page: the text's top-left corner at the margin from the page's; without a page,
  // the ink and the margin all round.
  std::optional<PageSize> page;
  bool landscape = false;
  std::optional<double> margin;     // 10 mm when not given
  std::optional<double> pen_width;  // 0.3 mm when not given
};

struct PlotStats {
  size_t characters = 0;
  size_t runs = 0;         // pen-down runs as drawn
  double pen_down = 0;     // mm
  double as_drawn = 0;     // pen-up travel in reading order, mm (when the job asked for stats)
  double ordered = 0;      // pen-up travel in the order drawn, mm
  std::string order;       // "as drawn", "nearest", or "optimized" and what it began from
  double feed = 0;         // mm/min
  double travel_feed = 0;  // mm/min; 0: travel at the machine's rapid rate
  size_t lines = 0;        // the lines of the layout
  double ink_width = 0, ink_height = 0;  // mm
  double frame_width = 0;                // mm: the width asked, or the ink's
  Frame frame;  // the drawing's extent as drawn, before `at`: the box, or the shaped ink's
};
// The stats as the command prints them, a line each.
std::string stats_text(const PlotStats& s);

struct PlotResult {
  std::string bytes;  // the file; empty when a sink took it
  Runs runs;          // with runs_only: the runs as drawn, in order, on the machine (`at` added)
  std::vector<std::string> warnings;  // about the font: "has no glyph for 'Ü' (0xdc); ..."
  // Settings given that the file's form does not take: each its name and why ("page", "does
  // not apply to G-code"), for the front end to say in its own words.
  std::vector<formats::Error> unused;
  PlotStats stats;
};

// Plots `text`. An error's parameter names the setting at fault in the words of this header
// ("height", "letter_spacing", "at", "page") or "text", for the front end to spell as its own
// option or argument; nothing reaches the sink unless the whole job can be done.
formats::Result<PlotResult> plot_job(const fontfile::LoadedFont& font, std::string_view text,
                                     const PlotJob& job, const Sink* sink = nullptr);

}  // namespace draw
