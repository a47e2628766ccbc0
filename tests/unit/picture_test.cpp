// A picture that is not a number, or far beyond any page, is refused before cairo is asked to
// draw it (a line width of 1e308 once kept cairo's arcs busy for ever), in every format; labels
// fitted to a width; the sheet's title.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "draw/picture.h"
#include "draw/sheet.h"
#include "fontfile/load.h"
#include "fontfile/writer.h"
#include "formats/json_form.h"
#include "formats/text.h"

namespace {

draw::Picture small_picture() {
  draw::Picture p;
  p.width = 20;
  p.height = 10;
  p.shapes.push_back(draw::line_shape({1, 1}, {9, 9}, 1, draw::Color{}));
  p.shapes.push_back(draw::dot_shape({15, 5}, 2, draw::Color{}));
  return p;
}

TEST(Picture, WhatIsNotANumberOrBeyondReachIsNotDrawn) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::vector<std::pair<const char*, std::function<void(draw::Picture&)>>> spoilers = {
      {"infinite width", [&](draw::Picture& p) { p.width = inf; }},
      {"height not a number", [&](draw::Picture& p) { p.height = nan; }},
      {"line width 1e308", [](draw::Picture& p) { p.shapes[0].width = 1e308; }},
      {"dot of 1e30", [](draw::Picture& p) { p.shapes[1].width = 1e30; }},
      {"point not a number", [&](draw::Picture& p) { p.shapes[0].points[1].x = nan; }},
      {"point far off", [](draw::Picture& p) { p.shapes[0].points[0].y = -1e9; }},
  };
  for (const draw::Format f : {draw::Format::Png, draw::Format::Svg, draw::Format::Pdf}) {
    EXPECT_FALSE(draw::cannot_draw(small_picture(), f));
    EXPECT_FALSE(draw::picture_bytes(small_picture(), f).empty());
    for (const auto& [what, spoil] : spoilers) {
      draw::Picture p = small_picture();
      spoil(p);
      const auto why = draw::cannot_draw(p, f);
      ASSERT_TRUE(why) << what;
      EXPECT_EQ(why->parameter, "size") << what;
      EXPECT_EQ(draw::picture_bytes(p, f), "") << what;
    }
  }
}

}  // namespace

// A label cut to a width ends in an ellipsis after a whole character and fits; one that fits
// is left whole.
TEST(Picture, LabelsCutToAWidthEndInAnEllipsis) {
  const std::string text = "caf\xc3\xa9 \xc3\xa9t\xc3\xa9 WWWWWWWWWW";
  const double whole = draw::label_width(text, 10);
  EXPECT_GT(whole, 0);
  EXPECT_EQ(draw::label_within(text, 10, whole), text);
  for (const double width : {whole - 1, whole / 2, 30.0, 1.0}) {
    const std::string cut = draw::label_within(text, 10, width);
    ASSERT_GE(cut.size(), 3u);
    EXPECT_EQ(cut.substr(cut.size() - 3), "\xe2\x80\xa6") << width;
    EXPECT_EQ(text.compare(0, cut.size() - 3, cut, 0, cut.size() - 3), 0) << cut;
    EXPECT_TRUE(draw::label_width(cut, 10) <= width || cut == "\xe2\x80\xa6") << cut;
    // Never half of é: what stands before the ellipsis is whole characters.
    const std::string kept = cut.substr(0, cut.size() - 3);
    EXPECT_EQ(formats::valid_utf8(kept), kept);
  }
}

// The sheet's title is the prefix text's lines (a line end no longer runs them together), each
// within the page, at most three, the last ending in an ellipsis when more follow.
TEST(Sheet, TheTitleKeepsTheTextsLinesWithinThePage) {
  auto sheet_of = [](const std::string& text) {
    fontfile::FontDef def;
    def.text = text;
    def.fields.header_size = fontfile::kPrefixSize;
    def.header.sig = '+';
    def.header.first = 'A';
    def.header.nchrs = 1;
    def.header.org_to_cap = 21;
    def.header.org_to_dec = -7;
    fontfile::GlyphDef a;
    a.code = 'A';
    a.width = 10;
    a.strokes = formats::text_to_strokes("M0,0 L5,21").value();
    def.glyphs.push_back(a);
    const auto bytes = fontfile::write_font(def).value().bytes;
    const fontfile::LoadedFont font =
        fontfile::load_font(fontfile::ByteView(bytes.data(), bytes.size()));
    const draw::Picture p = draw::sheet_picture(font, 1, draw::Style{});
    std::vector<std::string> titles;
    for (const draw::Shape& s : p.shapes)
      if (s.kind == draw::Shape::Label && s.width == 16) {
        EXPECT_LE(s.points[0].x + draw::label_width(s.text, 16), p.width) << s.text;
        titles.push_back(s.text);
      }
    return titles;
  };
  const std::string ellipsis = "\xe2\x80\xa6";
  using Lines = std::vector<std::string>;
  EXPECT_EQ(sheet_of("Made by A. Maker <maker@example.com>\r\nEncoding: cp1251"),
            (Lines{"Made by A. Maker <maker@example.com>", "Encoding: cp1251"}));
  EXPECT_EQ(sheet_of("one\n\ntwo\nthree\nfour"), (Lines{"one", "two", "three" + ellipsis}));
  EXPECT_EQ(sheet_of(""), (Lines{"(no text)"}));
  const Lines cut = sheet_of(std::string(110, 'W'));
  ASSERT_EQ(cut.size(), 1u);
  EXPECT_LT(cut[0].size(), 110u);
  EXPECT_EQ(cut[0].substr(cut[0].size() - 3), ellipsis);
}
