#include "draw/braille.h"

#include <algorithm>
#include <cmath>

#include "fontfile/lines.h"

namespace draw {

namespace {

constexpr double kDotsHigh = 24;     // dots from the descender line to the cap line, at most
constexpr double kMinDotsHigh = 12;  // before a text is wrapped rather than shrunk further

class Dots {
 public:
  Dots(int w, int h) : w_(w), h_(h), on_(static_cast<size_t>(w * h), false) {}
  void set(long x, long y) {
    if (x >= 0 && y >= 0 && x < w_ && y < h_) on_[static_cast<size_t>(y * w_ + x)] = true;
  }
  void line(double x0, double y0, double x1, double y1) {
    const long steps = std::lround(std::max(std::abs(x1 - x0), std::abs(y1 - y0)));
    for (long k = 0; k <= steps; ++k) {
      const double t = steps ? static_cast<double>(k) / static_cast<double>(steps) : 0;
      set(std::lround(x0 + (x1 - x0) * t), std::lround(y0 + (y1 - y0) * t));
    }
  }
  // One string a row of character cells, trailing blanks cut.
  std::vector<std::string> cells() const {
    static const int bit[4][2] = {{0x01, 0x08}, {0x02, 0x10}, {0x04, 0x20}, {0x40, 0x80}};
    std::vector<std::string> out;
    for (int cy = 0; cy < h_; cy += 4) {
      std::string row;
      size_t kept = 0;
      for (int cx = 0; cx < w_; cx += 2) {
        int bits = 0;
        for (int dy = 0; dy < 4; ++dy)
          for (int dx = 0; dx < 2; ++dx)
            if (at(cx + dx, cy + dy)) bits |= bit[dy][dx];
        if (bits == 0) {
          row += ' ';
          continue;
        }
        const int cp = 0x2800 + bits;  // three bytes of UTF-8
        row += static_cast<char>(0xe0 | (cp >> 12));
        row += static_cast<char>(0x80 | ((cp >> 6) & 0x3f));
        row += static_cast<char>(0x80 | (cp & 0x3f));
        kept = row.size();
      }
      row.resize(kept);
      out.push_back(row);
    }
    return out;
  }

 private:
  bool at(int x, int y) const { return x < w_ && y < h_ && on_[static_cast<size_t>(y * w_ + x)]; }
  int w_, h_;
  std::vector<bool> on_;
};

struct Item {
  const fontfile::Glyph* glyph = nullptr;
  int x0 = 0;                  // the grid X at which the item's space begins, from its origin
  int advance = 0;             // the space it takes on the row
  double scale = 1, rise = 0;  // a fallback font's glyph: its size and lift (see PlacedGlyph)
};

// The dots a row reaches to the right: its advances, or a glyph's strokes beyond them.
double row_extent(const std::vector<Item>& row, double scale) {
  double x = 0, right = 0;
  for (const Item& item : row) {
    right = std::max(right, x + item.advance * scale);
    if (item.glyph) {
      const Box b = glyph_box(*item.glyph);
      if (!b.empty) right = std::max(right, x + (b.x1 * item.scale - item.x0) * scale);
    }
    x += item.advance * scale;
  }
  return right;
}

// A row of items, the vertical frame every row is drawn in, and the scale.
void draw_rows(const std::vector<std::vector<Item>>& rows, const Box& frame, const Metrics& m,
               double scale, int columns, std::string& out) {
  const int h = static_cast<int>(std::ceil((frame.y1 - frame.y0) * scale)) + 1;
  const int height = (h + 3) / 4 * 4;
  for (const auto& row : rows) {
    // As wide as the row's drawing, and no wider than the terminal: an empty row costs nothing,
    // however wide the terminal says it is.
    const int width =
        std::min(columns * 2, static_cast<int>(std::ceil(row_extent(row, scale))) + 2);
    Dots dots(width, height);
    double x = 0;
    for (const Item& item : row) {
      const double ox = x - item.x0 * scale;
      auto dot_x = [&](double gx) { return ox + gx * scale; };
      auto dot_y = [&](double gy) { return (frame.y1 - gy) * scale; };
      if (item.glyph) {
        auto gx = [&](const fontfile::Point& q) { return q.x * item.scale; };
        auto gy = [&](const fontfile::Point& q) { return item.rise + q.y * item.scale; };
        for (const auto& line : fontfile::glyph_lines(item.glyph->strokes))
          for (size_t k = 1; k < line.size(); ++k)
            dots.line(dot_x(gx(line[k - 1])), dot_y(gy(line[k - 1])), dot_x(gx(line[k])),
                      dot_y(gy(line[k])));
      } else {
        const int w = std::max(1, item.advance - 1);
        const double l = dot_x(0), r = dot_x(w), t = dot_y(m.cap), b = dot_y(m.base);
        dots.line(l, t, r, t);
        dots.line(r, t, r, b);
        dots.line(r, b, l, b);
        dots.line(l, b, l, t);
      }
      x += item.advance * scale;
    }
    for (const std::string& line : dots.cells()) out += line + "\n";
    out += "\n";
  }
}

std::vector<std::vector<Item>> wrap(const std::vector<Item>& items, double scale, int columns) {
  std::vector<std::vector<Item>> rows(1);
  double x = 0;
  for (const Item& item : items) {
    const double w = item.advance * scale;
    if (!rows.back().empty() && x + w > columns * 2 - 1) {
      rows.emplace_back();
      x = 0;
    }
    rows.back().push_back(item);
    x += w;
  }
  return rows;
}

}  // namespace

std::string braille_preview(const fontfile::LoadedFont& font, const TextLayout* text, int columns,
                            int rows) {
  const Metrics m = font_metrics(font);
  Box frame;
  frame.add(0, m.dec);
  frame.add(0, m.cap);

  std::vector<std::vector<Item>> lines;  // the text's lines, or one line of every listed code
  if (text) {
    for (const TextLine& tl : text->lines) {
      lines.emplace_back();
      for (const PlacedGlyph& p : tl.glyphs) {
        lines.back().push_back(
            {p.glyph, 0, std::max(static_cast<int>(std::lround(p.advance)), 1), p.scale, p.rise});
        if (!p.glyph) continue;
        const Box b = glyph_box(*p.glyph);
        if (b.empty || (p.scale == 1 && p.rise == 0)) {
          frame.add(b);
          continue;
        }
        // A fallback font's glyph, as high as it is drawn.
        const GlyphPoint lo = placed_point(p, {b.x0, b.y0}), hi = placed_point(p, {b.x1, b.y1});
        frame.add(b.x0, static_cast<int>(std::floor(lo.y)));
        frame.add(b.x1, static_cast<int>(std::ceil(hi.y)));
      }
    }
  } else {
    lines.emplace_back();
    for (const auto& g : font.glyphs) {
      const Box b = glyph_box(g);
      frame.add(b);
      const int x0 = b.empty ? 0 : std::min(0, b.x0);
      const int x1 = std::max<int>(b.empty ? 0 : b.x1, g.width);
      lines.back().push_back({&g, x0, x1 - x0 + std::max(2, m.height() / 6)});
    }
  }
  // As large as the widest line allows, but no smaller than legible; what is still too wide
  // is wrapped.
  double scale = kDotsHigh / (frame.y1 - frame.y0);
  if (rows > 0) {
    // 4 dots a row, less one and a half so that rounding up never adds a row.
    scale = (rows * 4.0 - 1.5) / (frame.y1 - frame.y0);
  } else if (text) {
    int widest = 1;
    for (const auto& line : lines) {
      int w = 0;
      for (const Item& i : line) w += i.advance;
      widest = std::max(widest, w);
    }
    const double fit = (columns * 2 - 1) / static_cast<double>(widest);
    scale = std::max(std::min(scale, fit), kMinDotsHigh / (frame.y1 - frame.y0));
  }
  std::string out;
  for (const auto& line : lines)
    draw_rows(wrap(line, scale, columns), frame, m, scale, columns, out);
  // One line end closes the last row; the blank rows below it are no part of the drawing.
  while (out.size() > 1 && out.back() == '\n' && out[out.size() - 2] == '\n') out.pop_back();
  return out;
}

}  // namespace draw
