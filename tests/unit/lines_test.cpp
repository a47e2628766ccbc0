// The one meaning of strokes: a glyph as polylines, and text set by the widths.
#include <gtest/gtest.h>

#include <vector>

#include "draw/layout.h"
#include "fontfile/lines.h"
#include "fontfile/load.h"
#include "support/fixture.h"

namespace {

using fontfile::Point;
using fontfile::Polyline;
using fontfile::STROKE;

constexpr int8_t E = 0, S = 1, M = 2, L = 3;

struct LinesCase {
  const char* name;
  std::vector<STROKE> strokes;
  std::vector<Polyline> lines;
};

const LinesCase kCases[] = {
    {"square",
     {{M, 0, 0}, {L, 4, 0}, {L, 4, 4}, {L, 0, 4}, {L, 0, 0}, {E, 0, 0}},
     {{{0, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 0}}}},
    {"diagonal", {{M, -2, -3}, {L, 5, 6}, {E, 0, 0}}, {{{-2, -3}, {5, 6}}}},
    // Do Scan neither draws nor moves: the run goes on through it.
    {"scan_between",
     {{M, 0, 0}, {L, 2, 0}, {S, 9, 9}, {L, 2, 2}, {E, 0, 0}},
     {{{0, 0}, {2, 0}, {2, 2}}}},
    // The pen starts at the origin.
    {"line_first", {{L, 3, 3}, {L, 3, 0}, {E, 0, 0}}, {{{0, 0}, {3, 3}, {3, 0}}}},
    {"end_word_only", {{E, 7, -3}}, {}},
    {"two_runs_and_a_dot",
     {{M, 0, 0}, {L, 1, 1}, {M, 5, 5}, {L, 5, 5}, {E, 0, 0}},
     {{{0, 0}, {1, 1}}, {{5, 5}, {5, 5}}}},
    // Nothing behind the end word is drawn.
    {"behind_the_end", {{M, 0, 0}, {E, 0, 0}, {L, 4, 4}}, {}},
};

void PrintTo(const LinesCase& c, std::ostream* os) {
  *os << c.name;
}

class GlyphLines : public testing::TestWithParam<LinesCase> {};

TEST_P(GlyphLines, AreExactlyTheExpectedPolylines) {
  EXPECT_EQ(fontfile::glyph_lines(GetParam().strokes), GetParam().lines);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, GlyphLines, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TextLayout, EachGlyphStandsAtTheSumOfTheWidthsBeforeIt) {
  fixture::Font f;  // codes 0x41..0x43, widths 3, 7 and -2
  f.offsets = {0, 4, 8};
  f.widths = {3, 7, 0xfe};
  f.area = {0x80, 0x00, 0x00, 0x00, 0x80, 0x00, 0x00, 0x00, 0x80, 0x00, 0x00, 0x00};
  const auto bytes = f.bytes();
  const fontfile::LoadedFont font =
      fontfile::load_font(fontfile::ByteView(bytes.data(), bytes.size()));
  const draw::TextLayout t = draw::layout_text(font, "ABCA\\nBxA");
  ASSERT_EQ(t.lines.size(), 2u);
  std::vector<double> xs;
  for (const auto& g : t.lines[0].glyphs) xs.push_back(g.x);
  EXPECT_EQ(xs, (std::vector<double>{0, 3, 10, 8}));
  EXPECT_EQ(t.lines[0].y, 0);
  // The fixture header's cap 40 and descender -10: 50 from one to the other, lines 75 apart.
  EXPECT_EQ(t.lines[1].y, -75);
  xs.clear();
  for (const auto& g : t.lines[1].glyphs) xs.push_back(g.x);
  EXPECT_EQ(xs, (std::vector<double>{0, 7, 7.0 + draw::missing_advance({40, 0, -10})}));
  EXPECT_EQ(t.missing, std::vector<int>{'x'});
  EXPECT_EQ(t.lines[1].glyphs[1].glyph, nullptr);
}

}  // namespace
