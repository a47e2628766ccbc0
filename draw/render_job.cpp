/*
 * Checks the settings, lays the text out in grid units, draws it and encodes the picture,
 * returning at the first problem, so warnings reach the caller only with a finished picture.
 */
#include "draw/render_job.h"

#include <utility>

#include "draw/lengths.h"

namespace draw {

formats::Result<RenderResult> render_job(const fontfile::LoadedFont& font, std::string_view text,
                                         const RenderJob& job) {
  // The size is checked before per_unit is made from it and used as a divisor; of several
  // problems, the first in this list is reported.
  for (auto e : {render_settings_problem(job.picture),
                 outside_problem("width", job.width, 0, kMostRenderWidth),
                 outside_problem("letter_spacing", job.letter_spacing, -kMostRenderSpacing,
                                 kMostRenderSpacing)})
    if (e) return *e;
  if (job.align == Align::kJustify && job.width == 0)
    return formats::Error{"", "justify stretches wrapped lines to the width: give a width",
                          "align"};
  const auto style = style_of_colors(job.fg, job.bg);
  if (!style.ok()) return style.error();
  // The layout's options in grid units: the picture has size / height units to a grid unit.
  const double per_unit = job.picture.size / font_metrics(font).height();
  // At size 64 and a font height of 16 units, per_unit is 4, so a width of 200 becomes 50. Width 0
  // stays 0, no wrapping.
  LayoutOptions layout;
  layout.width = job.width / per_unit;
  layout.letter_spacing = job.letter_spacing / per_unit;
  layout.align = job.align;
  std::vector<LayoutFont> fonts{{&font, job.encoding}};
  // The main font stays first, as its metrics set the scale.
  fonts.insert(fonts.end(), job.fallbacks.begin(), job.fallbacks.end());
  const TextLayout t = layout_text(fonts, text, layout);
  if (auto e = empty_text_problem(t)) return *e;
  if (auto e = backward_spacing_problem(t, job.letter_spacing, per_unit, "")) return *e;
  RenderResult r;
  r.warnings = missing_warnings(t, MissingDrawn::kEmptyBox);
  auto bytes = encode_picture(render_picture(font, t, job.picture, style.value()), job.format);
  if (!bytes.ok()) return bytes.error();
  r.bytes = std::move(bytes).value();
  return r;
}

}  // namespace draw
