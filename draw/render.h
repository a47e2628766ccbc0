// The picture of render: lines of text set by the font's widths, with guide lines and advance
// boxes when asked.
#pragma once

#include "draw/layout.h"
#include "draw/picture.h"

namespace draw {

struct RenderSettings {
  double size = 64;     // picture units from the descender line to the cap line
  bool guides = false;  // the base, cap and descender lines and the advance boxes
  double weight = 1;    // the line width in grid units
};

Picture render_picture(const fontfile::LoadedFont& font, const TextLayout& t,
                       const RenderSettings& o, const Style& style);

}  // namespace draw
