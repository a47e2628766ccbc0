// The picture of render: lines of text set by the font's widths, with guide lines and advance
// boxes when asked.
#pragma once

#include <optional>
#include <string>

#include "draw/layout.h"
#include "draw/picture.h"

namespace draw {

// The sizes a picture of text may be drawn at, in picture units from the descender line to the
// cap line.
inline constexpr double kMinRenderSize = 1;
inline constexpr double kMaxRenderSize = 4096;
// The line widths a picture may be drawn with, in grid units.
inline constexpr double kMinWeight = 0.01;
inline constexpr double kMaxWeight = 64;

struct RenderSettings {
  double size = 64;     // picture units from the descender line to the cap line
  bool guides = false;  // the base, cap and descender lines and the advance boxes
  double weight = 1;    // the line width in grid units
};

// Why the settings cannot be drawn by ("size: 0 is outside 1..4096", "weight: ..."), or nothing
// when they can.
std::optional<formats::Error> render_settings_problem(const RenderSettings& o);

Picture render_picture(const fontfile::LoadedFont& font, const TextLayout& t,
                       const RenderSettings& o, const Style& style);

}  // namespace draw
