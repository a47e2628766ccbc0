// The one drawing routine: shapes in picture units (pixels for PNG, points for SVG and PDF, Y
// downward) drawn with cairo onto the surface that the output's name asks for.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "fontfile/lines.h"
#include "formats/result.h"

namespace draw {

struct Color {
  double r = 0, g = 0, b = 0, a = 1;
};
// "#rgb", "#rrggbb", "#rrggbbaa" or a name (black, white, gray, red, green, blue, ...).
std::optional<Color> parse_color(const std::string& text);

// The colours of a picture: the strokes, the background (none: transparent), and the marks.
struct Style {
  Color fg;
  std::optional<Color> bg;
  Color guide{0.2, 0.45, 0.85, 0.55};
  Color box{0.85, 0.2, 0.2, 0.45};
  Color label{0.35, 0.35, 0.35, 1};
};

// The style of the strokes' and background's colours as a user names them, "none" a transparent
// background; the error's parameter is "fg" or "bg".
formats::Result<Style> style_of_colors(const std::string& fg, const std::string& bg);

struct XY {
  double x = 0, y = 0;
};

struct Shape {
  enum Kind { Polyline, Rectangle, Dot, Label } kind = Polyline;
  std::vector<XY> points;  // a polyline's points; a rectangle's two corners; a dot's centre
  double width = 1;        // the line width; a dot's diameter; a label's font size
  Color color;
  std::string text;  // a label's text (UTF-8), drawn with its baseline at points[0]
};

Shape line_shape(XY a, XY b, double width, const Color& c);
Shape rectangle_shape(XY a, XY b, double width, const Color& c);  // any two opposite corners
Shape dot_shape(XY centre, double diameter, const Color& c);
Shape label_shape(XY baseline_start, double size, const Color& c, std::string text);
// How wide a label of UTF-8 text is drawn at `size`, in picture units, in the face labels take.
double label_width(const std::string& text, double size);
// The text as a label at most `width` wide: whole, or cut after a whole character with "…"
// ending it.
std::string label_within(const std::string& text, double size, double width);

struct Picture {
  double width = 0, height = 0;
  std::optional<Color> background;  // none: transparent
  std::vector<Shape> shapes;
};

enum class Format { Png, Svg, Pdf };
// By the output's extension: .svg, .pdf, anything else (and "-") PNG.
Format format_for(const std::string& path);
// "png", "svg" or "pdf".
std::optional<Format> format_named(const std::string& name);

// Why the picture cannot be drawn in a format (too large for a PNG), an error of the size it
// was drawn at; nothing when it can be.
std::optional<formats::Error> cannot_draw(const Picture& p, Format f);
// The bytes of the picture in a format; empty when cairo could not draw it.
std::string picture_bytes(const Picture& p, Format f);
// The bytes, or why the picture cannot be drawn in the format.
formats::Result<std::string> encode_picture(const Picture& p, Format f);

// Where a glyph's grid points land: origin at (x, y) in picture units, `scale` units a grid unit,
// grid Y upward.
struct Placement {
  double x = 0, y = 0, scale = 1;
  XY at(double gx, double gy) const { return {x + gx * scale, y - gy * scale}; }
};
void add_glyph(Picture& p, const std::vector<fontfile::Polyline>& lines, const Placement& where,
               double line_width, const Color& color);

}  // namespace draw
