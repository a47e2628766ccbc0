/*
 * Turns a list of shapes into the bytes of a PNG, SVG or PDF through cairo, and reads the colours
 * and format names that go with it. Callers fill a Picture with the shape builders and add_glyph,
 * then encode_picture checks it, draws it and returns bytes or an error. Shapes are drawn in list
 * order, later ones over earlier ones. Both the checks and the drawing pass through one reach
 * test, so that cairo is not handed a nan or a huge coordinate.
 */
#include "draw/picture.h"

#include <cairo-pdf.h>
#include <cairo-svg.h>
#include <cairo.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <map>
#include <string_view>
#include <vector>

#include "fontfile/utf8.h"

namespace draw {

namespace {

// Keys are matched exactly, in lower case. The map keeps them sorted, which is also the order a
// message lists them in.
const std::map<std::string, Color>& color_names() {
  static const std::map<std::string, Color> names = {
      {"black", {0, 0, 0, 1}},       {"white", {1, 1, 1, 1}},    {"gray", {.5, .5, .5, 1}},
      {"grey", {.5, .5, .5, 1}},     {"red", {.85, .1, .1, 1}},  {"green", {.1, .6, .2, 1}},
      {"blue", {.15, .3, .85, 1}},   {"orange", {1, .55, 0, 1}}, {"navy", {0, 0, .5, 1}},
      {"transparent", {0, 0, 0, 0}},
  };
  return names;
}

// What a colour may be, for a message: the forms and every name, so that none is guessed at.
std::string color_forms(const std::string& also) {
  // With also = "none" this reads "#rrggbb, #rgb, #rrggbbaa, none or a name: black, blue, ...".
  std::string forms =
      "#rrggbb, #rgb, #rrggbbaa" + (also.empty() ? "" : ", " + also) + " or a name:";
  const char* separator = " ";
  for (const auto& [name, color] : color_names()) {
    forms += separator + name;
    separator = ", ";
  }
  return forms;
}

}  // namespace

// Names are tried before the hex forms; text that is neither gives nothing, the empty string
// included.
std::optional<Color> parse_color(const std::string& text) {
  const auto& names = color_names();
  if (auto n = names.find(text); n != names.end()) return n->second;
  if (text.empty() || text[0] != '#') return std::nullopt;
  std::string hex = text.substr(1);
  // Each digit of the short form is doubled, so "#f80" is read as "ff8800".
  if (hex.size() == 3) hex = {hex[0], hex[0], hex[1], hex[1], hex[2], hex[2]};
  if (hex.size() != 6 && hex.size() != 8) return std::nullopt;
  // Every digit is checked first because std::stoi throws on text it cannot read and would take a
  // sign or a space as part of a number.
  for (char c : hex)
    if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
  // Two digits from position k as 0..1: "80" is 128 / 255, about 0.502.
  auto channel = [&](size_t k) { return std::stoi(hex.substr(k, 2), nullptr, 16) / 255.0; };
  return Color{channel(0), channel(2), channel(4), hex.size() == 8 ? channel(6) : 1.0};
}

// "none" is accepted for the background alone, where it leaves bg unset; as the strokes' colour it
// is refused like any unknown name.
formats::Result<Style> style_of_colors(const std::string& fg, const std::string& bg) {
  Style s;
  const auto f = parse_color(fg);
  if (!f)
    return formats::Error{"", "\"" + fg + "\" is not a colour (" + color_forms("") + ")", "fg"};
  s.fg = *f;
  if (bg != "none") {
    const auto b = parse_color(bg);
    if (!b)
      return formats::Error{"", "\"" + bg + "\" is not a colour (" + color_forms("none") + ")",
                            "bg"};
    s.bg = *b;
  }
  return s;
}

Shape line_shape(XY a, XY b, double width, const Color& c) {
  Shape s;
  s.points = {a, b};
  s.width = width;
  s.color = c;
  return s;
}

// The corners are sorted so that points[0] holds the smaller x and y: (5,1) and (2,4) become (2,1)
// and (5,4). The width and height taken from them when drawing are then not negative.
Shape rectangle_shape(XY a, XY b, double width, const Color& c) {
  Shape s = line_shape({std::min(a.x, b.x), std::min(a.y, b.y)},
                       {std::max(a.x, b.x), std::max(a.y, b.y)}, width, c);
  s.kind = Shape::Rectangle;
  return s;
}

Shape dot_shape(XY centre, double diameter, const Color& c) {
  Shape s;
  s.kind = Shape::Dot;
  s.points = {centre};
  s.width = diameter;
  s.color = c;
  return s;
}

// A label is stored as a dot is, one point and a size in width, so only the kind and the text
// differ.
Shape label_shape(XY baseline_start, double size, const Color& c, std::string text) {
  Shape s = dot_shape(baseline_start, size, c);
  s.kind = Shape::Label;
  s.text = std::move(text);
  return s;
}

// Compares the last characters of the path in lower case, so "A.SVG" is an SVG; ext itself must be
// given in lower case. A path shorter than the extension cannot match.
Format format_for(const std::string& path) {
  auto ends = [&](const char* ext) {
    const size_t n = std::strlen(ext);
    if (path.size() < n) return false;
    for (size_t k = 0; k < n; ++k)
      if (std::tolower(static_cast<unsigned char>(path[path.size() - n + k])) != ext[k])
        return false;
    return true;
  };
  if (ends(".svg")) return Format::Svg;
  if (ends(".pdf")) return Format::Pdf;
  return Format::Png;
}

std::optional<Format> format_named(const std::string& name) {
  if (name == "png") return Format::Png;
  if (name == "svg") return Format::Svg;
  if (name == "pdf") return Format::Pdf;
  return std::nullopt;
}

namespace {

// cairo hands over its output in pieces, so each is added to the string behind closure. That
// string must outlive the surface's last write.
cairo_status_t append(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

// Labels are drawn and measured in one face.
void select_label_face(cairo_t* cr, double size) {
  cairo_select_font_face(cr, "DejaVu Sans Mono", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, size);
}

void set_color(cairo_t* cr, const Color& c) {
  cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
}

// Reads points by index without counting them except for a polyline: a rectangle needs two, a dot
// and a label one, as the builders give them.
void draw_shape(cairo_t* cr, const Shape& s) {
  set_color(cr, s.color);
  switch (s.kind) {
    case Shape::Polyline:
      // A single point has no segment to stroke, and an empty list has no points[0] to start from.
      if (s.points.size() < 2) return;
      cairo_set_line_width(cr, s.width);
      cairo_move_to(cr, s.points[0].x, s.points[0].y);
      for (size_t k = 1; k < s.points.size(); ++k) cairo_line_to(cr, s.points[k].x, s.points[k].y);
      cairo_stroke(cr);
      return;
    case Shape::Rectangle:
      cairo_set_line_width(cr, s.width);
      cairo_rectangle(cr, s.points[0].x, s.points[0].y, s.points[1].x - s.points[0].x,
                      s.points[1].y - s.points[0].y);
      cairo_stroke(cr);
      return;
    case Shape::Dot:
      cairo_arc(cr, s.points[0].x, s.points[0].y, s.width / 2, 0, 2 * M_PI);
      cairo_fill(cr);
      return;
    case Shape::Label:
      select_label_face(cr, s.width);
      cairo_move_to(cr, s.points[0].x, s.points[0].y);
      cairo_show_text(cr, s.text.c_str());
      return;
  }
}

}  // namespace

// cairo measures text through a context, so a surface of one pixel is made just to have one. The
// advance is returned rather than the ink's extent, so that spaces at the end count too.
double label_width(const std::string& text, double size) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
  cairo_t* cr = cairo_create(surface);
  select_label_face(cr, size);
  cairo_text_extents_t e{};
  cairo_text_extents(cr, text.c_str(), &e);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  return e.x_advance;
}

std::string label_within(const std::string& text, double size, double width) {
  if (label_width(text, size) <= width) return text;
  // The ends of whole characters, and the longest start that fits with the ellipsis after it.
  std::vector<size_t> ends;
  for (std::string_view rest = text; !rest.empty();) {
    const auto c = fontfile::decode_utf8(rest);
    // A byte that does not decode counts as a character of its own, so that the loop still moves
    // on through broken UTF-8.
    const size_t n = c ? c->length : 1;
    rest.remove_prefix(n);
    ends.push_back(text.size() - rest.size());
  }
  const std::string ellipsis = "\u2026";
  size_t lo = 0, hi = ends.size();  // the first `lo` characters fit; `hi` do not
  // Halves the range, so a long text needs few measurements. hi may start at the whole text
  // because that was too wide even without the ellipsis. With 5 characters of which 3 fit, mid
  // goes 2, 3, 4 and lo ends at 3.
  while (hi - lo > 1) {
    const size_t mid = (lo + hi) / 2;
    if (label_width(text.substr(0, ends[mid - 1]) + ellipsis, size) <= width)
      lo = mid;
    else
      hi = mid;
  }
  // When lo is still 0, no character fits beside the ellipsis, which then stands alone.
  return (lo == 0 ? std::string() : text.substr(0, ends[lo - 1])) + ellipsis;
}

namespace {

void draw(cairo_surface_t* surface, const Picture& p) {
  cairo_t* cr = cairo_create(surface);
  // The background has to be painted before the shapes, as it covers the whole surface; without
  // one the surface stays transparent.
  if (p.background) {
    set_color(cr, *p.background);
    cairo_paint(cr);
  }
  // Round caps also make a polyline whose points coincide show as a dot, where butt caps would
  // draw nothing.
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_GOOD);
  for (const Shape& s : p.shapes) draw_shape(cr, s);
  cairo_destroy(cr);
}

}  // namespace

namespace {

// Coordinates and widths past this (or not numbers at all) draw nothing a person could see and
// would send cairo's arcs and strokes into endless work: refused before drawing.
constexpr double kFarthest = 1e7;

bool within_reach(double v) {
  return std::isfinite(v) && std::abs(v) <= kFarthest;
}

bool shapes_within_reach(const Picture& p) {
  if (!within_reach(p.width) || !within_reach(p.height)) return false;
  for (const Shape& s : p.shapes) {
    if (!within_reach(s.width)) return false;
    for (const XY& pt : s.points)
      if (!within_reach(pt.x) || !within_reach(pt.y)) return false;
  }
  return true;
}

}  // namespace

// An empty string is the one sign of failure. Sizes are rounded up to whole units and are at least
// 1, so a width of 100.2 gives 101 and an empty picture still has a surface.
std::string picture_bytes(const Picture& p, Format f) {
  std::string out;
  if (!shapes_within_reach(p)) return out;
  const double w = std::max(1.0, std::ceil(p.width)), h = std::max(1.0, std::ceil(p.height));
  cairo_surface_t* surface = nullptr;
  switch (f) {
    case Format::Png:
      surface =
          cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(w), static_cast<int>(h));
      break;
    case Format::Svg:
      surface = cairo_svg_surface_create_for_stream(append, &out, w, h);
      break;
    case Format::Pdf:
      surface = cairo_pdf_surface_create_for_stream(append, &out, w, h);
      break;
  }
  draw(surface, p);
  if (f == Format::Png) cairo_surface_write_to_png_stream(surface, append, &out);
  // The SVG and PDF surfaces may write their last bytes only here, so out is complete after this
  // call and the status is read after it.
  cairo_surface_finish(surface);
  const bool ok = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(surface);
  // Bytes written before an error are dropped, so that a caller cannot take a broken file for a
  // whole one.
  if (!ok) out.clear();
  return out;
}

std::optional<formats::Error> cannot_draw(const Picture& p, Format f) {
  // This test comes first so that the sizes are finite and small enough to convert to long in the
  // message below.
  if (!shapes_within_reach(p))
    return formats::Error{"",
                          "the picture has a size, position or line width that is not a number "
                          "or lies beyond 10^7 units; a smaller one, or a smaller " +
                              formats::setting("weight") + ", fits",
                          "size"};
  // cairo's image surfaces stop at 32767 pixels a side; far below that, memory runs out first.
  if (f == Format::Png && (p.width > 32767 || p.height > 32767 || p.width * p.height > 2e8))
    return formats::Error{"",
                          "the picture would be " + std::to_string(static_cast<long>(p.width)) +
                              " x " + std::to_string(static_cast<long>(p.height)) +
                              " pixels, too large for a PNG; a smaller one fits",
                          "size"};
  return std::nullopt;
}

// The checks that can name a reason run first; empty bytes after them mean that cairo itself
// failed.
formats::Result<std::string> encode_picture(const Picture& p, Format f) {
  if (auto e = cannot_draw(p, f)) return *e;
  std::string bytes = picture_bytes(p, f);
  if (bytes.empty()) return formats::Error{"", "the picture could not be drawn (too large?)"};
  return bytes;
}

void add_glyph(Picture& p, const std::vector<fontfile::Polyline>& lines, const Placement& where,
               double line_width, const Color& color) {
  // Each polyline becomes a shape of its own, since a shape is one unbroken stroke. With the
  // origin at (10, 50) and a scale of 2, the grid point (3, 4) lands at (16, 42).
  for (const auto& line : lines) {
    Shape s;
    s.kind = Shape::Polyline;
    s.width = line_width;
    s.color = color;
    for (const auto& pt : line) s.points.push_back(where.at(pt.x, pt.y));
    p.shapes.push_back(std::move(s));
  }
}

}  // namespace draw
