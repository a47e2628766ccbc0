// line: makes a font from an SVG font held in memory, sets a line of text in it and draws the
// line as a PNG in memory; prints what it made.
#include <cstdio>
#include <string>
#include <vector>

#include "draw/layout.h"
#include "draw/picture.h"
#include "draw/render.h"
#include "fontfile/load.h"
#include "fontfile/writer.h"
#include "formats/svg_font.h"

namespace {

const char kSvgFont[] = R"(<svg xmlns="http://www.w3.org/2000/svg"><defs>
<font id="Bars" horiz-adv-x="800">
  <font-face font-family="Bars" units-per-em="1000" cap-height="700" descent="-200"/>
  <glyph unicode="I" horiz-adv-x="400" d="M 200 0 L 200 700"/>
  <glyph unicode="L" d="M 100 700 L 100 0 L 600 0"/>
</font></defs></svg>)";

}  // namespace

int main() {
  std::vector<std::string> warnings;
  formats::SvgImportOptions options;
  options.source_name = "bars.svg";
  const auto def = formats::import_svg_font(kSvgFont, options, warnings);
  if (!def.ok()) {
    std::fprintf(stderr, "line: %s\n", def.error().text().c_str());
    return 1;
  }
  const auto written = fontfile::write_font(def.value());
  if (!written.ok()) return 1;
  const std::vector<uint8_t>& bytes = written->bytes;
  const fontfile::LoadedFont font =
      fontfile::load_font(fontfile::ByteView(bytes.data(), bytes.size()));
  const draw::TextLayout text = draw::layout_text(font, "LILI");
  draw::Style style;
  style.bg = draw::Color{1, 1, 1, 1};
  const std::string png =
      draw::picture_bytes(draw::render_picture(font, text, {}, style), draw::Format::Png);
  std::printf("%zu glyphs, %zu characters set, PNG %s\n", font.glyphs.size(),
              text.lines[0].glyphs.size(),
              png.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0 ? "drawn" : "missing");
  return png.empty() ? 1 : 0;
}
