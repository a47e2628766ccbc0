// The render job: a text and its settings in, a picture's bytes (PNG, SVG or PDF) out, every
// setting checked here, so that the command and the Python module draw alike.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "draw/layout.h"
#include "draw/picture.h"
#include "draw/render.h"
#include "formats/result.h"

namespace draw {

struct RenderJob {
  RenderSettings picture;  // the size, the guides and the line weight
  Format format = Format::Png;
  std::string fg = "black";
  std::string bg = "white";  // "none": transparent
  // In picture units, as the size: the width lines wrap at (0: no wrapping) and what is added
  // to every advance.
  double width = 0;
  double letter_spacing = 0;
  Align align = Align::kLeft;  // within the width, or within the widest line
  formats::Encoding encoding = formats::Encoding::Latin1;
  // Fonts for the characters the font cannot draw, tried in order (see layout_text).
  std::vector<LayoutFont> fallbacks;
};

// The widest wrapping width and the largest letter spacing either way, in picture units.
inline constexpr double kMostRenderWidth = 1e6;
inline constexpr double kMostRenderSpacing = 1e4;

struct RenderResult {
  std::string bytes;
  std::vector<std::string> warnings;  // about the font: "has no glyph for 'Ü' (0xdc); ..."
};

// Draws `text`. An error's parameter names the setting at fault in the words of this header
// ("size", "weight", "width", "letter_spacing", "fg", "bg"; "size" too for a picture too large
// for its format), for the front end to spell as its own option or argument.
formats::Result<RenderResult> render_job(const fontfile::LoadedFont& font, std::string_view text,
                                         const RenderJob& job);

}  // namespace draw
