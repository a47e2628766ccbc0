// The library calls that programs other than the command make (the Python module among them):
// the records of the JSON form on their own, set text as polylines, and the checks of drawing
// options that the command otherwise leaves to its command line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "draw/layout.h"
#include "draw/picture.h"
#include "draw/render.h"
#include "fontfile/files.h"
#include "fontfile/load.h"
#include "formats/json_form.h"
#include "formats/json_value.h"
#include "formats/svg_font.h"

namespace {

fontfile::LoadedFont sample() {
  const auto bytes = fontfile::read_file(SAMPLE_FONT);
  EXPECT_TRUE(bytes);
  return fontfile::load_font(fontfile::ByteView(bytes->data(), bytes->size()));
}

TEST(LibraryCalls, RecordsAreTheWholeFormsFields) {
  const fontfile::LoadedFont font = sample();
  const formats::Json whole = formats::font_to_json(font);
  const formats::Json records = formats::Json::parse(formats::export_records_json(font));
  EXPECT_EQ(records.size(), 3u);
  for (const char* key : {"text", "prefix", "header"}) EXPECT_EQ(records[key], whole[key]) << key;
}

TEST(LibraryCalls, TextPolylinesStandWhereTheLayoutPutsEachGlyph) {
  const fontfile::LoadedFont font = sample();
  const draw::TextLayout t = draw::layout_text(font, "A\nzA");
  const std::vector<fontfile::Polyline> lines = draw::text_polylines(t);
  const std::vector<fontfile::Polyline> a = fontfile::glyph_lines(font.glyph('A')->strokes);
  ASSERT_EQ(lines.size(), 2 * a.size());  // the missing z gives no lines
  // Without layout options every position is a whole number of grid units.
  const int second_x = static_cast<int>(t.lines[1].glyphs[1].x);
  const int second_y = static_cast<int>(t.lines[1].y);
  EXPECT_EQ(second_x, t.lines[1].glyphs[1].x);
  EXPECT_EQ(second_y, t.lines[1].y);
  EXPECT_GT(second_x, 0);
  EXPECT_LT(second_y, 0);
  for (size_t k = 0; k < a.size(); ++k) {
    EXPECT_EQ(lines[k], a[k]);
    for (size_t p = 0; p < a[k].size(); ++p)
      EXPECT_EQ(lines[a.size() + k][p],
                (fontfile::Point{a[k][p].x + second_x, a[k][p].y + second_y}));
  }
}

TEST(LibraryCalls, DrawingOptionsSayWhatIsWrongWithThem) {
  struct Case {
    double size, weight;
    std::string problem;
  };
  for (const Case& c : std::vector<Case>{{64, 1, ""},
                                         {1, 0.01, ""},
                                         {1, 64, ""},
                                         {4096, 1, ""},
                                         {0.5, 1, "size: 0.5 is outside 1..4096"},
                                         {4097, 1, "size: 4097 is outside 1..4096"},
                                         {64, 0, "weight: 0 is outside 0.01..64"},
                                         {64, 65, "weight: 65 is outside 0.01..64"}}) {
    draw::RenderSettings s;
    s.size = c.size;
    s.weight = c.weight;
    const auto problem = draw::render_settings_problem(s);
    EXPECT_EQ(problem ? problem->text() : "", c.problem) << c.size << " " << c.weight;
  }
  EXPECT_TRUE(draw::style_of_colors("#123", "none").ok());
  EXPECT_FALSE(draw::style_of_colors("#123", "none").value().bg);
  EXPECT_EQ(draw::style_of_colors("nope", "white").error().text(),
            "fg: \"nope\" is not a colour (#rrggbb, #rgb, #rrggbbaa or a name: black, blue, gray, "
            "green, grey, navy, orange, red, transparent, white)");
  EXPECT_EQ(draw::style_of_colors("black", "#12").error().parameter, "bg");
  EXPECT_EQ(draw::format_named("pdf"), draw::Format::Pdf);
  EXPECT_FALSE(draw::format_named("PNG"));
}

TEST(LibraryCalls, APictureTooLargeForItsFormatIsAnErrorNotBytes) {
  draw::Picture p;
  p.width = 40000;
  p.height = 10;
  const auto png = draw::encode_picture(p, draw::Format::Png);
  ASSERT_FALSE(png.ok());
  EXPECT_NE(png.error().message.find("too large for a PNG"), std::string::npos);
  const auto svg = draw::encode_picture(p, draw::Format::Svg);
  ASSERT_TRUE(svg.ok());
  EXPECT_EQ(svg.value().rfind("<?xml", 0), 0u);
}

// The libraries name settings by their own names; each front end spells them its own way, at
// the places the message names them and as the setting at fault, and nothing else changes.
TEST(LibraryCalls, ErrorsNameSettingsThatAFrontEndSpellsItsOwnWay) {
  const auto dashed = [](const fontfile::Mention& m) {
    return "<" + m.parameter + (m.flag ? "!" : "") + (m.value.empty() ? "" : "=" + m.value) + ">";
  };
  // A glyph too wide for the grid: the cap it was tried at, the cap that fits and the switch.
  formats::SvgImportOptions o;
  const auto tall = formats::import_svg(
      R"(<svg xmlns="http://www.w3.org/2000/svg"><defs><font horiz-adv-x="500">
<font-face units-per-em="1000" cap-height="700"/>
<glyph unicode="A" d="M 0 0 L 250 700 L 500 0"/>
<glyph unicode="W" horiz-adv-x="2500" d="M 0 700 L 2500 700"/></font></defs></svg>)",
      o);
  ASSERT_FALSE(tall.ok());
  const std::string where =
      "glyph (unicode \"W\"): point 2500,700 (grid 75,21) lies outside -64..63 at ";
  EXPECT_EQ(tall.error().text(),
            where +
                "cap 21; the largest cap that fits is 17, or skip_unfit leaves "
                "out what does not fit");
  EXPECT_EQ(tall.error().text(dashed), where +
                                           "<cap=21>; the largest <cap> that fits is 17, or "
                                           "<skip_unfit!> leaves out what does not fit");
  EXPECT_EQ(tall.error().message, tall.error().says.text());

  // Settings at the very start and end of a message, the setting at fault, and a message built
  // from another's.
  const formats::Error inner{"", formats::setting("face", "2") + " and " + formats::flag("fast")};
  const formats::Error outer{"line 3", "because " + inner.says + ", " + formats::setting("size"),
                             "units_per_em"};
  EXPECT_EQ(inner.text(dashed), "<face=2> and <fast!>");
  EXPECT_EQ(outer.text(), "line 3: units_per_em: because face 2 and fast, size");
  EXPECT_EQ(outer.text(dashed), "line 3: <units_per_em>: because <face=2> and <fast!>, <size>");
  EXPECT_EQ(formats::Error("", "plain").text(dashed), "plain");
}

}  // namespace
