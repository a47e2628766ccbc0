// A picture that is not a number, or far beyond any page, is refused before cairo is asked to
// draw it (a line width of 1e308 once kept cairo's arcs busy for ever), in every format.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "draw/picture.h"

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
