// A text set for a machine: the layout in millimetres and its glyphs' lines as pen-down runs.
#pragma once

#include <cstddef>
#include <string_view>

#include "draw/layout.h"
#include "draw/plot_order.h"

namespace draw {

struct PlotSettings {
  double height = 10;  // mm from the base line to the cap line
  double width = 0;    // mm a line may take; 0: no wrapping
  Align align = Align::kLeft;
  double letter_spacing = 0;  // mm added to every glyph's advance
  double line_spacing = 1.5;  // base line to base line, in descender-to-cap heights
};

// The layout is in grid units and millimetres are `scale` times them: a glyph at pen position x
// on a base line at y draws its point (gx, gy) at ((x + gx) * scale, (y + gy) * scale) before
// the whole is moved so that the ink's lowest point lies at Y 0 and the frame's left edge at X 0
// (Y upward).
struct PlotText {
  TextLayout layout;
  double scale = 1;  // mm per grid unit
  Vec2 shift;        // mm added to every point to put the ink's corner at 0, 0
  Runs runs;         // every glyph's lines in reading order, runs that meet joined
  double ink_width = 0, ink_height = 0;  // mm; 0 when nothing is drawn
  // The drawing's frame, mm: with a width, the layout's box (its left edge at 0, the width
  // wide), so that an alignment within it shows on the machine; without, the ink's extent.
  double frame_width = 0;
  size_t lines_drawn = 0;  // the lines with a line to draw
};

// Runs that meet within this (mm) are one.
inline constexpr double kJoinTolerance = 0.001;

// mm per grid unit for a cap height: the base line to the cap line, or the descender line to
// the cap line when the cap line does not lie above the base line.
double plot_scale(const Metrics& m, double height);
PlotText plot_text(const fontfile::LoadedFont& font, std::string_view text,
                   const PlotSettings& settings,
                   formats::Encoding encoding = formats::Encoding::Latin1,
                   const std::vector<LayoutFont>& fallbacks = {});

}  // namespace draw
