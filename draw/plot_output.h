// Machine files of pen-down runs in millimetres: an SVG drawing sized in millimetres, G-code and
// HPGL. Each writer returns the whole file, or hands it to a sink in pieces; the runs are drawn in
// the order given.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "draw/plot_order.h"
#include "formats/result.h"

namespace draw {

// A number of millimetres with at most three decimals and no needless zeros: "0.5", "12", "-3.25".
std::string format_mm(double mm);
// The same, appended.
void append_mm(std::string& out, double mm);

// Takes a file's bytes piece by piece, in order: a long text's file (some 150 bytes a character
// of text) is then never held whole.
using Sink = std::function<void(std::string_view)>;

struct SvgPlot {
  double width = 0, height = 0;  // the page, mm
  // Where the runs' (0, 0) lies on the page, mm from its top-left corner; the runs' Y is upward.
  Vec2 origin;
  double pen_width = 0.3;  // mm
  std::string title;       // UTF-8
};
// One <path> to a run inside one group: no fill, round caps and joins, the viewBox in mm.
std::string plot_svg(const Runs& runs, const SvgPlot& svg);
void plot_svg(const Runs& runs, const SvgPlot& svg, const Sink& sink);

struct GcodePlot {
  std::vector<std::string> comments;  // written first, one line each
  // Each a command, or several, one a line ("\n" or the two characters \n between them), in
  // millimetres as every other setting: under `inch` their lengths and feeds (the X, Y, Z, I, J,
  // K, R and F words) are written in inches too.
  std::string pen_up = "G0 Z5";
  std::string pen_down = "G1 Z-0.5 F300";
  std::string preamble;    // after G21 (or G20) and G90
  std::string postamble;   // last, after the way home: the program's end
  double feed = 1000;      // mm/min, for the drawing moves
  double travel_feed = 0;  // mm/min: travel as G1 at this feed; 0: as G0 at the machine's rapid
  double dwell = 0;        // s to wait after each pen move, as `dwell_word` and the seconds
  std::string dwell_word = "G4 P";
  bool inch = false;  // G20, every length and feed in inches
  Vec2 at;            // added to every point
};
// G21 (or G20) and G90, the preamble, then for each run: travel with the pen up, the pen down,
// drawing moves (G1); at the end the pen up, back at X0 Y0, and the postamble.
std::string plot_gcode(const Runs& runs, const GcodePlot& gcode);
void plot_gcode(const Runs& runs, const GcodePlot& gcode, const Sink& sink);

struct HpglPlot {
  Vec2 at;           // added to every point
  double speed = 0;  // the pen's speed, cm/s, as VS; 0: the plotter's own
};
// IN;SP1; then PU to each run's start and PD through its points, in plotter units of 0.025 mm;
// at the end back at 0,0 and PU;SP0;.
std::string plot_hpgl(const Runs& runs, const HpglPlot& hpgl);
void plot_hpgl(const Runs& runs, const HpglPlot& hpgl, const Sink& sink);
// HPGL's coordinates, in plotter units: HP-GL/2 takes -2^30 to 2^30 - 1.
inline constexpr double kHpglUnitsPerMm = 40;
inline constexpr double kHpglMostUnits = 1073741823;

enum class DxfVersion { kR12, kR2000 };
struct DxfPlot {
  DxfVersion version = DxfVersion::kR2000;
  std::string layer = "TEXT";  // ASCII, none of the characters layer names may not hold
  Vec2 at;                     // added to every point
};
// An ASCII DXF in millimetres ($INSUNITS 4, $MEASUREMENT 1) with true extents: one open
// polyline a run, in order, on one layer of the CONTINUOUS line type; LWPOLYLINE in an R2000
// file, POLYLINE and VERTEX in R12, which older programs read.
std::string plot_dxf(const Runs& runs, const DxfPlot& dxf);
void plot_dxf(const Runs& runs, const DxfPlot& dxf, const Sink& sink);
// Why a layer's name cannot be written, an error of the setting "layer"; nothing when it can.
std::optional<formats::Error> dxf_layer_problem(std::string_view name);

// Text for a one-line comment or title: line ends (CR LF one) and other control characters as
// spaces, a byte that is not UTF-8 as U+FFFD, cut at `limit` characters with "..." after.
std::string one_line(std::string_view text, size_t limit);

}  // namespace draw
