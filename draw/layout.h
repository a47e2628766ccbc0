// Setting text in a font: where each glyph stands, in grid units. Every picture and the terminal
// preview place their glyphs through this, and draw them through fontfile's glyph_lines.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fontfile/lines.h"
#include "fontfile/load.h"
#include "fontfile/utf8.h"
#include "formats/encoding.h"
#include "formats/metrics.h"
#include "formats/result.h"

namespace draw {

using formats::Box;
using formats::font_metrics;
using formats::glyph_box;
using formats::Metrics;
using formats::missing_advance;

// Grid units throughout; a drawing in other units is a scale of this.
struct PlacedGlyph {
  int code = 0;        // the character's code point (or the byte, for text that is not UTF-8)
  double x = 0;        // the glyph's origin on its line: the line's shift plus the advances before
  double advance = 0;  // its width, or the missing box's, plus the letter spacing
  const fontfile::Glyph* glyph = nullptr;  // null when the font lacks the code
  // A fallback font's glyph is drawn `scale` times its size and `rise` above the line's base
  // line, so that its cap height and base line are the first font's; 1 and 0 for the first's.
  double scale = 1;
  double rise = 0;
};

// Where a point of a placed glyph is drawn, from its line's base line at the line's left end.
struct GlyphPoint {
  double x = 0, y = 0;
};
inline GlyphPoint placed_point(const PlacedGlyph& g, fontfile::Point q) {
  return {g.x + q.x * g.scale, g.rise + q.y * g.scale};
}

struct TextLine {
  double y = 0;      // the base line's height: 0 for the first line, lower for each next one
  double width = 0;  // the line's advance, trailing spaces left out
  std::vector<PlacedGlyph> glyphs;
};

struct TextLayout {
  std::vector<TextLine> lines;
  std::vector<int> missing;  // code points the font lacks, each once, in order of appearance
  size_t characters = 0;     // the text's characters, line ends not counted
  double width = 0;          // what the lines are placed within: the width asked, or the widest
};

// kJustify stretches the spaces of every wrapped line but a paragraph's last to fill the width
// exactly; those last lines, and every line without a width, are left-aligned.
enum class Align { kLeft, kCenter, kRight, kJustify };
// "left", "center", "right" or "justify"; anything else is left.
Align align_named(std::string_view name);

struct LayoutOptions {
  // Lines wrap at spaces, first fit, so that no line's advance (trailing spaces left out)
  // exceeds this; a word wider than it takes lines of its own, broken between characters.
  // 0: lines end only where the text's do.
  double width = 0;
  // Each line's advance within the width, or within the widest line when there is none.
  Align align = Align::kLeft;
  double letter_spacing = 0;  // added to every glyph's advance
  double line_distance = 0;   // from one base line to the next; 0: the metrics' line_distance()
};

// TEXT as UTF-8: each character is the code the encoding gives it (in Latin-1, U+0000 to U+00FF
// are the codes of the same number); a character without a code, or whose code the font lacks,
// is missing. A line end (LF, CR LF or CR), or the two characters "\n", starts a new line. Without
// options every glyph stands at the sum of the widths before it, and every value is a whole number.
TextLayout layout_text(const fontfile::LoadedFont& font, std::string_view text,
                       formats::Encoding encoding = formats::Encoding::Latin1,
                       const LayoutOptions& options = {});

// A font a text is set in, and the code page its codes follow.
struct LayoutFont {
  const fontfile::LoadedFont* font = nullptr;
  formats::Encoding encoding = formats::Encoding::Latin1;
};
// The same, set in the first of `fonts`; a character it cannot draw (no code in its encoding,
// or no glyph for the code) is drawn from the first of the others that can, scaled so that its
// cap height equals the first font's and standing on the same base line. So one text is set
// from several code pages. What none can draw is missing, in the first font's box.
TextLayout layout_text(const std::vector<LayoutFont>& fonts, std::string_view text,
                       const LayoutOptions& options = {});
// The strokes of the set text, in grid units: each glyph's lines moved to its origin (rounded to
// the grid), the first line's base line at Y 0, Y upward. Characters the font lacks give no
// lines.
std::vector<fontfile::Polyline> text_polylines(const TextLayout& t);
// How messages name a character of TEXT: "'z' (0x7a)", "'Ü' (0xdc)", "0x0a": as every message
// names one.
using fontfile::character_name;

// Rules of the text that every drawing of it keeps (render, plot), each an error of the setting
// at fault, nothing when there is none:
// - a text of no characters (line ends aside) draws nothing at all: an error of "text";
std::optional<formats::Error> empty_text_problem(const TextLayout& t);
// - letter spacing may tighten letters until one's advance is 0, never further: below it each
//   letter stands before the one it follows and the text reads backwards ("AB CD" as "DC BA"),
//   which no one means and a plotter would draw in full. `spacing` is the one the layout took,
//   in the caller's units, `per_unit` of them to a grid unit, `unit` their name (" mm").
std::optional<formats::Error> backward_spacing_problem(const TextLayout& t, double spacing,
                                                       double per_unit, std::string_view unit);

// What stands where a text has a character that no font draws: an empty box of the missing
// advance (a picture), or nothing (a plot, the strokes of a text).
enum class MissingDrawn { kEmptyBox, kNothing };
// The warning on each character the layout lacks, in order: "has no glyph for 'Ü' (0xdc);
// drawn as an empty box".
std::vector<std::string> missing_warnings(const TextLayout& t, MissingDrawn drawn);

}  // namespace draw
