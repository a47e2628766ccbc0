// Pictures and the terminal preview, from the built strokefont: what is inked where, sizes,
// formats, and the ways a drawing can go wrong.
#include <cairo.h>
#include <gtest/gtest.h>

#include <pugixml.hpp>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/commands.h"
#include "support/fixture.h"
#include "support/run.h"

namespace {

using fixture::Bytes;
using fixture::strokefont;
using fixture::temp_text;

// A font whose 'A' is a square 10 units a side, as wide as it is, between the base line and
// the cap line 10 units above it.
const std::string& square_font() {
  static const std::string path = [] {
    const std::string json = temp_text("square.json",
                                       R"({"header": {"cap": 10, "dec": 0},
            "glyphs": [{"code": "A", "width": 10, "strokes": "M0,0 L10,0 L10,10 L0,10 L0,0"}]})");
    const std::string font = fixture::temp_dir() + "/square.skf";
    EXPECT_EQ(strokefont({"compile", json, "-o", font}).status, 0);
    return font;
  }();
  return path;
}

struct Image {
  int width = 0, height = 0;
  std::vector<uint32_t> argb;
  uint32_t at(int x, int y) const { return argb[static_cast<size_t>(y * width + x)]; }
  bool inked(int x, int y) const { return (at(x, y) & 0xff) < 0x80; }  // dark on white
  int alpha(int x, int y) const { return static_cast<int>(at(x, y) >> 24); }
};

Image read_png(const std::string& path) {
  Image img;
  cairo_surface_t* s = cairo_image_surface_create_from_png(path.c_str());
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    ADD_FAILURE() << path << " is no PNG";
    return img;
  }
  cairo_surface_t* argb = cairo_image_surface_create(
      CAIRO_FORMAT_ARGB32, cairo_image_surface_get_width(s), cairo_image_surface_get_height(s));
  cairo_t* cr = cairo_create(argb);
  cairo_set_source_surface(cr, s, 0, 0);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_flush(argb);
  img.width = cairo_image_surface_get_width(argb);
  img.height = cairo_image_surface_get_height(argb);
  const int stride = cairo_image_surface_get_stride(argb);
  const unsigned char* data = cairo_image_surface_get_data(argb);
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x)
      img.argb.push_back(*reinterpret_cast<const uint32_t*>(data + y * stride + x * 4));
  cairo_surface_destroy(argb);
  cairo_surface_destroy(s);
  return img;
}

TEST(RenderPng, InksTheSquaresEdgesAndNothingElse) {
  const std::string out = fixture::temp_dir() + "/square.png";
  const fixture::Run r = strokefont({"render", square_font(), "A", "-o", out, "--size", "100"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const Image img = read_png(out);
  // 10 pixels a unit; a margin of a quarter of the size plus the line width: 35 pixels.
  ASSERT_EQ(img.width, 170);
  ASSERT_EQ(img.height, 170);
  for (const auto& [x, y] : std::vector<std::pair<int, int>>{
           {85, 35}, {85, 135}, {35, 85}, {135, 85}, {35, 35}, {135, 135}})
    EXPECT_TRUE(img.inked(x, y)) << x << "," << y;
  for (const auto& [x, y] : std::vector<std::pair<int, int>>{
           {85, 85}, {60, 60}, {110, 110}, {10, 10}, {160, 85}, {85, 160}})
    EXPECT_FALSE(img.inked(x, y)) << x << "," << y;
}

TEST(RenderPng, SizeFollowsTheOptionAndNoneLeavesTheBackgroundClear) {
  const std::string out = fixture::temp_dir() + "/square-50.png";
  ASSERT_EQ(
      strokefont({"render", square_font(), "AA", "-o", out, "--size", "50", "--bg", "none"}).status,
      0);
  const Image img = read_png(out);
  // 5 pixels a unit, lines 5 wide, a margin of 17.5: 2 x 50 + 35 by 50 + 35, rounded up.
  EXPECT_EQ(img.width, 135);
  EXPECT_EQ(img.height, 85);
  for (const auto& [x, y] : std::vector<std::pair<int, int>>{
           {0, 0}, {img.width - 1, 0}, {0, img.height - 1}, {img.width - 1, img.height - 1}})
    EXPECT_EQ(img.alpha(x, y), 0) << x << "," << y;
  EXPECT_EQ(img.alpha(42, 17), 255) << "the stroke is opaque";
}

TEST(RenderPng, StandardOutputIsPng) {
  const fixture::Run r = strokefont({"render", square_font(), "A", "-o", "-"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out.substr(0, 8), "\x89PNG\r\n\x1a\n");
}

TEST(RenderSvg, IsXmlWithOneSegmentAStrokeLine) {
  const std::string out = fixture::temp_dir() + "/square.svg";
  ASSERT_EQ(strokefont({"render", square_font(), "AAA", "-o", out}).status, 0);
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_file(out.c_str()));
  size_t segments = 0;
  for (const auto& path : doc.select_nodes("//*[local-name()='path']")) {
    std::istringstream d(path.node().attribute("d").value());
    for (std::string token; d >> token;) segments += token == "L";
  }
  EXPECT_EQ(segments, 12u);  // three squares of four sides
}

TEST(RenderPdf, IsOnePageThatFitsTheText) {
  const std::string out = fixture::temp_dir() + "/square.pdf";
  ASSERT_EQ(strokefont({"render", square_font(), "A\\nAA", "-o", out, "--size", "20"}).status, 0);
  const std::string pdf = fixture::read_file(out);
  EXPECT_EQ(pdf.substr(0, 5), "%PDF-");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(pdf, m, std::regex(R"(/MediaBox \[ 0 0 ([0-9.]+) ([0-9.]+) \])")));
  // 2 points a unit: two squares (40) and a margin of 7 each side; the second line's base line
  // 15 units below the first, so 25 units from its descender line to the first cap line.
  EXPECT_EQ(std::stod(m[1]), 54);
  EXPECT_EQ(std::stod(m[2]), 64);
}

TEST(Render, MissingCharactersEmptyTextAndDamagedFonts) {
  const std::string out = fixture::temp_dir() + "/missing.png";
  const fixture::Run r = strokefont({"render", square_font(), "AzAz\xc3\xa9", "-o", out});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "strokefont: " + square_font() +
                       ": has no glyph for 'z' (0x7a); drawn as an empty box\n"
                       "strokefont: " +
                       square_font() +
                       ": has no glyph for '\xc3\xa9' (0xe9); drawn as an empty box\n");

  // No text is refused, as plot refuses it, and writes nothing.
  const std::string empty = fixture::temp_dir() + "/empty.png";
  const fixture::Run e = strokefont({"render", square_font(), "", "-o", empty});
  EXPECT_EQ(e.status, 1);
  EXPECT_EQ(e.err, "strokefont render: TEXT is empty; there is nothing to draw\n");
  EXPECT_FALSE(fixture::file_exists(empty));
  // A line of a blank: the size (64) and two margins of a quarter of it plus the line width
  // (6.4).
  EXPECT_EQ(strokefont({"render", square_font(), " ", "-o", empty}).status, 0);
  EXPECT_EQ(read_png(empty).height, 109);

  fixture::Font f;
  f.offsets = {0};
  f.area = {0x80, 0x00, 0x8a, 0x8a};  // no end word
  const std::string damaged = fixture::write_temp("damaged.skf", f.bytes());
  const std::string out2 = fixture::temp_dir() + "/damaged.png";
  const fixture::Run d = strokefont({"render", damaged, "A", "-o", out2});
  EXPECT_EQ(d.status, 2);
  EXPECT_NE(d.err.find("warning: code 0x41: definition has no end word"), std::string::npos)
      << d.err;
  EXPECT_TRUE(fixture::file_exists(out2));
}

TEST(Render, AnOutputThatCannotBeWrittenLeavesNothing) {
  const std::string dir = fixture::temp_dir() + "/no-such-dir";
  const fixture::Run r = strokefont({"render", square_font(), "A", "-o", dir + "/x.png"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "strokefont: " + dir + "/x.png: cannot be made: the folder " + dir +
                       " does not exist\n");
  const fixture::Run bad = strokefont({"render", square_font(), "A", "-o", "x.png", "--fg", "#12"});
  EXPECT_EQ(bad.status, 1);
  EXPECT_EQ(bad.err,
            "strokefont render: --fg: \"#12\" is not a colour (#rrggbb, #rgb, #rrggbbaa or a name: "
            "black, blue, gray, green, grey, navy, orange, red, transparent, white)\n");
  EXPECT_FALSE(fixture::file_exists("x.png"));
}

TEST(Sheet, EveryListedCodeOnOnePdfPage) {
  std::string glyphs;
  for (int c = 0; c < 256; ++c)
    glyphs += std::string(c ? "," : "") + "{\"code\": " + std::to_string(c) +
              ", \"width\": 8, \"strokes\": \"M0,0 L" + std::to_string(c % 9) + ",10\"}";
  const std::string json = temp_text("full.json", "{\"glyphs\": [" + glyphs + "]}");
  const std::string font = fixture::temp_dir() + "/full.skf";
  ASSERT_EQ(strokefont({"compile", json, "-o", font}).status, 0);
  const std::string pdf = fixture::temp_dir() + "/full.pdf";
  ASSERT_EQ(strokefont({"sheet", font, "-o", pdf}).status, 0);
  const std::string bytes = fixture::read_file(pdf);
  size_t pages = 0;
  for (size_t at = 0; (at = bytes.find("/Type /Page", at)) != std::string::npos; ++at)
    pages += bytes.compare(at, 12, "/Type /Pages") != 0;
  EXPECT_EQ(pages, 1u);
  const std::string svg = fixture::temp_dir() + "/full.svg";
  ASSERT_EQ(strokefont({"sheet", font, "-o", svg}).status, 0);
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_file(svg.c_str()));
}

std::vector<std::string> lines_of(const std::string& s) {
  std::vector<std::string> out;
  std::istringstream in(s);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// Braille characters are three bytes of UTF-8 and one column.
size_t columns_of(const std::string& line) {
  size_t n = 0;
  for (const char c : line) n += (static_cast<unsigned char>(c) & 0xc0) != 0x80;
  return n;
}

TEST(Show, NoLineIsWiderThanTheTerminal) {
  for (const char* columns : {"20", "200"}) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"show", SAMPLE_FONT},
          std::vector<std::string>{"show", SAMPLE_FONT, "HELLO, WORLD"}}) {
      const fixture::Run r =
          strokefont(args, fixture::with_env({std::string("COLUMNS=") + columns}));
      ASSERT_EQ(r.status, 0) << r.err;
      size_t widest = 0, inked = 0;
      for (const std::string& line : lines_of(r.out)) {
        widest = std::max(widest, columns_of(line));
        inked += line.find("\xe2\xa0") != std::string::npos ||
                 line.find("\xe2\xa1") != std::string::npos ||
                 line.find("\xe2\xa2") != std::string::npos ||
                 line.find("\xe2\xa3") != std::string::npos;
      }
      EXPECT_LE(widest, static_cast<size_t>(std::stoi(columns))) << columns;
      EXPECT_GT(inked, 0u);
      if (std::string(columns) == "200" && args.size() == 2) {
        EXPECT_GT(widest, 150u) << "the listing fills the width before it wraps";
      }
    }
  }
}

TEST(Show, TheSquareIsDrawnWithBrailleDots) {
  const fixture::Run r =
      strokefont({"show", square_font(), "A"}, fixture::with_env({"COLUMNS=80"}));
  ASSERT_EQ(r.status, 0);
  // 24 dots for the 10 units from the base line to the cap line, 25 rows: 7 rows of cells.
  const std::vector<std::string> lines = lines_of(r.out);
  ASSERT_GE(lines.size(), 7u);
  // The top edge is the first dot row; the sides are 24 dots apart, so the right one falls in
  // the left column of the thirteenth cell.
  std::string top = "\xe2\xa1\x8f";
  for (int k = 0; k < 11; ++k) top += "\xe2\xa0\x89";
  EXPECT_EQ(lines[0], top + "\xe2\xa1\x87");
  EXPECT_EQ(lines[1], "\xe2\xa1\x87" + std::string(11, ' ') + "\xe2\xa1\x87");
}

}  // namespace
