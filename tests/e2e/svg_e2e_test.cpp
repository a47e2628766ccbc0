// SVG fonts from the built strokefont: what export-svg writes, what import-svg makes of fonts
// made elsewhere, and the round trip between the two.
#include <dirent.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <pugixml.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "fontfile/lines.h"
#include "fontfile/load.h"
#include "support/commands.h"
#include "support/fixture.h"
#include "support/run.h"

namespace {

using fixture::strokefont;
using fixture::temp_text;

using fixture::Bytes;

// Each step of the path must be a command, an x and a y parted by white space, as in "M 0 0 L 56
// 112", which gives (0,0) and (56,112). The letter is read and dropped, so the result holds the
// positions in order but not where the pen lifts. Reading stops at the first piece that does not
// fit the pattern, and an empty path gives an empty list.
std::vector<std::pair<int, int>> path_points(const std::string& d) {
  std::vector<std::pair<int, int>> out;
  std::istringstream in(d);
  std::string cmd;
  int x, y;
  while (in >> cmd >> x >> y) out.emplace_back(x, y);
  return out;
}

// pugixml answers a missing child with a null node, and a child of a null node is null again, so
// the chain needs no checks between its steps. A caller tests the result once. The node is only a
// handle into the document, which has to outlive it.
pugi::xml_node font_of(const pugi::xml_document& doc) {
  return doc.child("svg").child("defs").child("font");
}

// The sample font is exported and read back twice, once as SVG and once as the font file, and the
// two are held against each other glyph by glyph. The empty error output matters too: a code left
// out would have been reported there.
TEST(ExportSvg, EveryDefinedCodeHasItsGlyphWithTheStrokesTimesTheScale) {
  const std::string out = fixture::temp_dir() + "/sans.svg";
  const fixture::Run r = strokefont({"export-svg", SAMPLE_FONT, "-o", out});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_file(out.c_str()));
  const pugi::xml_node font = font_of(doc);
  ASSERT_TRUE(font);
  // 1000 / 18 is 55.6, rounded to the whole number 56. The em is then 18 * 56 = 1008 rather than
  // 1000, which is why the heights below are written as products of the scale.
  const int scale = 56;  // 1000 over the 18 units from the descender line to the cap line
  const pugi::xml_node face = font.child("font-face");
  EXPECT_EQ(face.attribute("cap-height").as_int(), 14 * scale);
  EXPECT_EQ(face.attribute("ascent").as_int(), 14 * scale);
  EXPECT_EQ(face.attribute("descent").as_int(), -4 * scale);
  EXPECT_EQ(face.attribute("units-per-em").as_int(), 18 * scale);
  EXPECT_TRUE(font.child("missing-glyph"));

  const fontfile::LoadedFont sans = fixture::load_font(SAMPLE_FONT);
  size_t glyphs = 0;
  for (const pugi::xml_node g : font.children("glyph")) {
    ++glyphs;
    const std::string u = g.attribute("unicode").value();
    // One byte of UTF-8 means an ASCII character, so the byte is the code itself and can be looked
    // up in the font directly. The check also guards u[0] against an empty attribute.
    ASSERT_EQ(u.size(), 1u);
    const fontfile::Glyph* source = sans.glyph(static_cast<unsigned char>(u[0]));
    ASSERT_NE(source, nullptr) << u;
    EXPECT_EQ(g.attribute("horiz-adv-x").as_int(), source->width * scale);
    // The polylines are run together into one list because path_points also gives one list without
    // breaks. Points are scaled by the same whole number as the widths, so they can be compared
    // exactly, with no tolerance.
    std::vector<std::pair<int, int>> expected;
    for (const auto& line : fontfile::glyph_lines(source->strokes))
      for (const auto& p : line) expected.emplace_back(p.x * scale, p.y * scale);
    EXPECT_EQ(path_points(g.attribute("d").value()), expected) << u;
  }
  // The loop goes from the SVG to the font and would not notice a code of the font that got no
  // glyph; the count covers that direction.
  EXPECT_EQ(glyphs, sans.glyphs.size());
}

// Seven codes go in and five come out: 0x0a and 0x7f have no character to stand for them, and the
// others include the marks that XML reserves.
TEST(ExportSvg, EscapesMarkupAndQuotesAndLeavesOutControlCodes) {
  const std::string json = temp_text("marks.json", R"({"glyphs": [
      {"code": "0x0a", "width": 4, "strokes": "M0,0 L1,1"},
      {"code": "\"", "width": 4, "strokes": "M1,9 L1,7"},
      {"code": "&", "width": 4, "strokes": "M0,0 L3,9"},
      {"code": "'", "width": 4, "strokes": "M1,9 L1,7"},
      {"code": "<", "width": 4, "strokes": "M3,8 L0,4 L3,0"},
      {"code": "0x7f", "width": 4, "strokes": "M0,0 L1,1"},
      {"code": "0xe9", "width": 4, "strokes": "M0,0 L1,1"}]})");
  const std::string font = fixture::temp_dir() + "/marks.skf";
  ASSERT_EQ(strokefont({"compile", json, "-o", font}).status, 0);
  const std::string out = fixture::temp_dir() + "/marks.svg";
  const fixture::Run r = strokefont({"export-svg", font, "-o", out, "--units", "10"});
  // Leaving codes out is reported but is no failure: the status stays 0 and the file is written
  // with the remaining glyphs.
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "strokefont: " + font +
                       ": codes below 0x20 and 0x7f have no character in an SVG font; left out: "
                       "0x0a, 0x7f\n");
  // The text is searched before it is parsed because a parser turns &quot; back into a plain
  // quote, and the escaping itself could no longer be seen.
  const std::string text = fixture::read_file(out);
  EXPECT_NE(text.find("unicode=\"&quot;\" glyph-name=\"quotedbl\""), std::string::npos) << text;
  EXPECT_NE(text.find("unicode=\"&amp;\" glyph-name=\"ampersand\""), std::string::npos);
  EXPECT_NE(text.find("unicode=\"&lt;\" glyph-name=\"less\""), std::string::npos);
  // The second look goes through the parser and shows that the escapes decode to the characters
  // meant. It covers the apostrophe as well, whose spelling in the file is left open.
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_file(out.c_str()));
  std::vector<std::string> unicodes;
  for (const pugi::xml_node g : font_of(doc).children("glyph"))
    unicodes.push_back(g.attribute("unicode").value());
  // No --encoding was given, so 0xe9 is read as Latin-1's é, which is the two bytes c3 a9 in
  // UTF-8.
  EXPECT_EQ(unicodes, (std::vector<std::string>{"\"", "&", "'", "<", "\xc3\xa9"}));
}

// One font is exported under two encodings. The codes and strokes stay the same, and only the
// characters, the glyph names and the list of codes left out may change.
TEST(ExportSvg, CharactersFollowTheEncoding) {
  const std::string json = temp_text("pc.json", R"({"glyphs": [
      {"code": "0x01", "width": 4, "strokes": "M0,0 L1,1"},
      {"code": "0x80", "width": 4, "strokes": "M0,0 L1,1"},
      {"code": "0x81", "width": 4, "strokes": "M0,0 L1,1"},
      {"code": "0xc9", "width": 4, "strokes": "M0,0 L1,1"}]})");
  const std::string font = fixture::temp_dir() + "/pc.skf";
  ASSERT_EQ(strokefont({"compile", json, "-o", font}).status, 0);
  // The expected characters and names stand in the order of the codes they come from. An empty
  // left_out means that every code has a character and nothing at all is written to the error
  // output.
  struct Case {
    const char* encoding;
    std::vector<std::string> unicodes, names;
    std::string left_out;
  };
  // In cp1252, 0x80 is the euro and 0xc9 is É, while 0x01 and 0x81 have no character. In cp437 the
  // same four codes are ☺, Ç, ü and ╔, so nothing is left out. Characters without a common glyph
  // name get one made from their code point, such as uni20AC.
  const Case cases[] = {
      {"cp1252", {"€", "É"}, {"uni20AC", "Eacute"}, "0x01, 0x81"},
      {"cp437", {"☺", "Ç", "ü", "╔"}, {"uni263A", "Ccedilla", "udieresis", "uni2554"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.encoding);
    const std::string out = fixture::temp_dir() + "/pc-" + c.encoding + ".svg";
    const fixture::Run r = strokefont({"export-svg", font, "-o", out, "--encoding", c.encoding});
    EXPECT_EQ(r.status, 0);
    // The expected note names the encoding that was asked for, unlike the one in the test above,
    // where none was given and the wording speaks of the code ranges instead.
    EXPECT_EQ(r.err, c.left_out.empty()
                         ? ""
                         : "strokefont: " + font + ": codes without a character in " + c.encoding +
                               " have none in an SVG font; left out: " + c.left_out + "\n");
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file(out.c_str()));
    std::vector<std::string> unicodes, names;
    for (const pugi::xml_node g : font_of(doc).children("glyph")) {
      unicodes.push_back(g.attribute("unicode").value());
      names.push_back(g.attribute("glyph-name").value());
    }
    EXPECT_EQ(unicodes, c.unicodes);
    EXPECT_EQ(names, c.names);
  }
}

// ---- import ------------------------------------------------------------------------------

std::string svg_font(const std::string& glyphs,
                     const std::string& face =
                         R"(units-per-em="1000" ascent="800" descent="-200" cap-height="700")") {
  // Both arguments go into the XML as they are, so a caller writes entities such as &#xe9; itself.
  // A face that is passed in replaces all the default metrics, not just the ones it names. The
  // font's horiz-adv-x of 500 is the width of a glyph that gives none: at 21 grid units to 700,
  // that is 15.
  return R"(<?xml version="1.0"?>
<svg xmlns="http://www.w3.org/2000/svg" version="1.1"><defs>
<font id="Test Font" horiz-adv-x="500">
<font-face font-family="Test Font" )" +
         face + R"(/>
<missing-glyph horiz-adv-x="500"/>
)" + glyphs +
         "</font></defs></svg>\n";
}

// Seven glyphs cover the kinds of outline the import has to follow: cubic and quadratic curves,
// relative moves, a dot, a glyph without a path and one below the base line. Two of them cannot be
// imported, the ligature "fi" and the alpha, which leaves five.
TEST(ImportSvg, CurvesClosedShapesDotsAndSpaces) {
  // 700 units of cap-height become 21 grid units: a grid unit is 33 1/3 units.
  const std::string svg =
      temp_text("shapes.svg", svg_font(R"(<glyph unicode=" " glyph-name="space" horiz-adv-x="300"/>
<glyph unicode="O" glyph-name="O" horiz-adv-x="600" d="M300 0 C134 0 0 157 0 350 C0 543 134 700 300 700 C466 700 600 543 600 350 C600 157 466 0 300 0 Z"/>
<glyph unicode="D" horiz-adv-x="600" d="M0 0 L0 690 Q600 690 600 345 T0 0 z"/>
<glyph unicode="i" d="M100 0 v420 M100 600 l5 5"/>
<glyph unicode="fi" d="M0 0 L10 10"/>
<glyph unicode="&#x3b1;" glyph-name="alpha" d="M0 0 L10 10"/>
<glyph unicode="p" d="M0 -200 L0 450"/>)"));
  const std::string out = fixture::temp_dir() + "/shapes.skf";
  const fixture::Run r = strokefont({"import-svg", svg, "-o", out});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "strokefont: " + svg + ": imported 5 glyphs, skipped 2\n");
  // The same import again, over the same output. With --verbose each skipped glyph gets a line
  // with its reason ahead of the total; without it the total stands alone.
  const fixture::Run verbose = strokefont({"import-svg", svg, "-o", out, "--verbose"});
  EXPECT_EQ(verbose.err, "strokefont: " + svg +
                             ": skipped glyph (unicode \"fi\"): not one character\n"
                             "strokefont: " +
                             svg +
                             ": skipped glyph 'alpha' (unicode \"\xce\xb1\"): no code in latin1\n"
                             "strokefont: " +
                             svg + ": imported 5 glyphs, skipped 2\n");
  const fontfile::LoadedFont f = fixture::load_font(out);
  // The streamed message is evaluated only when the assertion fails, so breaks.front() is not
  // reached for a font within its limits.
  ASSERT_TRUE(f.within_limits()) << f.breaks.front().text;
  EXPECT_EQ(f.header.org_to_cap, 21);
  EXPECT_EQ(f.header.org_to_base, 0);
  EXPECT_EQ(f.header.org_to_dec, -6);  // the p's 200 units below the base line

  const fontfile::Glyph* space = f.glyph(' ');
  ASSERT_NE(space, nullptr);
  // 300 units * 21 / 700 = 9.
  EXPECT_EQ(space->width, 9);
  EXPECT_EQ(space->strokes.size(), 1u) << "no path: the end word alone";

  // The O: a closed loop that ends where it began, every point near the ellipse through
  // (0,350), (300,700), (600,350) and (300,0), radii 9 and 10.5 on the grid: the curves lie
  // within 0.03% of it, the grid's rounding within half a unit.
  const fontfile::Glyph* o = f.glyph('O');
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(o->width, 18);
  const auto lines = fontfile::glyph_lines(o->strokes);
  // One polyline for the whole letter: the four curves have to join without lifting the pen.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].front(), lines[0].back());
  // Four curves drawn as plain chords would give only five points, so a count above 12 shows that
  // the curves were really followed.
  EXPECT_GT(lines[0].size(), 12u);
  for (const auto& p : lines[0]) {
    // Moves the centre to the origin and divides by the radii, which turns the ellipse into the
    // unit circle. The centre (300,350) is (9,10.5) on the grid.
    const double dx = (p.x - 9) / 9.0, dy = (p.y - 10.5) / 10.5;
    // Rounding moves a point by at most half a unit each way, 0.71 on the diagonal. Divided by the
    // smaller radius, 9, that allows a deviation of about 0.079 from the circle.
    EXPECT_NEAR(std::hypot(dx, dy), 1.0, 0.5 * std::sqrt(2) / 9) << p.x << "," << p.y;
  }
  // The D's Q and T curves come back to its start, which Z then closes without a duplicate.
  const auto d = fontfile::glyph_lines(f.glyph('D')->strokes);
  // T takes its control point by mirroring Q's about the point where they meet: (600,690) about
  // (600,345) gives (600,0). The curve then ends at 0 0, where the path began.
  ASSERT_EQ(d.size(), 1u);
  EXPECT_EQ(d[0].front(), (fontfile::Point{0, 0}));
  EXPECT_EQ(d[0].back(), (fontfile::Point{0, 0}));
  for (size_t k = 1; k < d[0].size(); ++k) EXPECT_FALSE(d[0][k] == d[0][k - 1]) << k;
  // The i's dot, 7 units long, rounds to one grid point and stays a dot.
  EXPECT_EQ(fontfile::glyph_lines(f.glyph('i')->strokes),
            (std::vector<fontfile::Polyline>{{{3, 0}, {3, 13}}, {{3, 18}, {3, 18}}}));
  // The i has no horiz-adv-x of its own, so the font's 500 units apply: 500 * 21 / 700 = 15.
  EXPECT_EQ(f.glyph('i')->width, 15) << "the font's horiz-adv-x";
}

// Each case breaks the import in a different way and fixes the whole message, including the advice
// it gives.
TEST(ImportSvg, ErrorsNameTheGlyphAndWriteNothing) {
  // At --cap 21 a unit is 0.03 of a grid unit, so x 2500 becomes 75. It fits at 17 (60.7) but not
  // at 18 (64.3, past 63). The width 9000 becomes 270, fits at 9 (115.7) and not at 10 (128.6,
  // past 127). In the bad path, "M0 0 L10" is eight characters long, so character 9 is the place
  // just after its end, where the second number is wanted.
  const struct {
    const char* name;
    std::string svg;
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {"too_large",
       svg_font(R"(<glyph unicode="W" glyph-name="W" horiz-adv-x="900" d="M0 0 L2500 700"/>)"),
       {},
       "glyph 'W' (unicode \"W\"): point 2500,700 (grid 75,21) lies outside -64..63 at --cap 21; "
       "the largest --cap that fits is 17, or --skip-unfit leaves out what does not fit"},
      {"too_wide",
       svg_font(R"(<glyph unicode="W" horiz-adv-x="9000" d="M0 0 L10 700"/>)"),
       {},
       "glyph (unicode \"W\"): horiz-adv-x 9000 (grid 270) lies outside -128..127 at --cap 21; the "
       "largest --cap that fits is 9, or --skip-unfit leaves out what does not fit"},
      {"bad_path",
       svg_font(R"(<glyph unicode="A" glyph-name="A" d="M0 0 L10"/>)"),
       {},
       "glyph 'A' (unicode \"A\"): path data: command 'L' needs 2 numbers at character 9"},
      {"not_xml", "<svg><font>", {}, "line 1: Start-end tags mismatch"},
      {"no_font", "<svg/>", {}, "no <font> element: not an SVG font"},
      {"no_scale",
       svg_font(R"(<glyph unicode="-" d="M0 0 L10 0"/>)",
                R"(cap-height="0" ascent="0" units-per-em="0")"),
       {},
       "<font-face> gives no cap-height (nor ascent or units-per-em) to scale by, and no glyph "
       "reaches above the base line"},
      {"high_first",
       svg_font(R"(<glyph unicode="&#xe9;" d="M0 0 L10 10"/>)"),
       {},
       "the first code would be 0xe9; the format needs it to be 0x7f or below (see --codes)"},
      {"range_empty",
       svg_font(R"(<glyph unicode="A" d="M0 0 L10 10"/>)"),
       {"--first", "B"},
       "no glyph of the chosen codes to import"},
  };
  for (const auto& c : cases) {
    // Both files are named after the case, so the check that no font was written cannot be misled
    // by the output of another case.
    const std::string svg = temp_text(std::string(c.name) + ".svg", c.svg);
    const std::string out = fixture::temp_dir() + "/" + c.name + "-svg.skf";
    std::vector<std::string> args = {"import-svg", svg, "-o", out};
    // The extra options go after the file names; most cases have none.
    args.insert(args.end(), c.args.begin(), c.args.end());
    const fixture::Run r = strokefont(args);
    EXPECT_EQ(r.status, 1) << c.name;
    EXPECT_EQ(r.err, "strokefont: " + svg + ": " + c.message + "\n") << c.name;
    // A failed import must not leave a partial or empty font behind that a later step could take
    // for a result.
    EXPECT_FALSE(fixture::file_exists(out)) << c.name;
  }
}

TEST(ImportSvg, FirstAndLastChooseTheCodes) {
  const std::string svg = temp_text(
      "range.svg",
      svg_font(R"(<glyph unicode="A" d="M0 0 L30 700"/><glyph unicode="B" d="M0 0 L30 700"/>
<glyph unicode="C" d="M0 0 L30 700"/><glyph unicode="D" d="M0 0 L30 700"/>)"));
  const std::string out = fixture::temp_dir() + "/range.skf";
  // The two ends may be written in different ways, here a character and a hexadecimal code; 0x43
  // is C. Both ends belong to the range, so B and C stay and A and D go.
  ASSERT_EQ(strokefont({"import-svg", svg, "-o", out, "--first", "B", "--last", "0x43"}).status, 0);
  const fontfile::LoadedFont f = fixture::load_font(out);
  ASSERT_EQ(f.glyphs.size(), 2u);
  EXPECT_EQ(f.glyphs[0].code, 'B');
  EXPECT_EQ(f.glyphs[1].code, 'C');
}

// Real SVG fonts declare a cap-height their capitals do not reach: the capitals are measured.
// The base line is where an SVG font's y = 0 lies, wherever its capitals end: a script's
// capitals dip below it. The font-face's alphabetic moves it; --heights declared takes the
// font-face's lines, --heights measured measures even a file export-svg wrote.
TEST(ImportSvg, TheBaseLineIsTheFilesOwn) {
  // The capitals end at -60, -40 and -50, clearly below y = 0. If their feet were taken for the
  // base line, org_to_base would not come out as 0. The g reaches down to -210 and sets the
  // descender when the heights are measured.
  const std::string glyphs = R"(<glyph unicode="A" d="M0 -60 L200 700 L400 -60"/>
<glyph unicode="B" d="M0 -40 L0 700 L300 600 L0 330 L300 100 L0 -40"/>
<glyph unicode="C" d="M400 650 L0 650 L0 -50 L400 -50"/>
<glyph unicode="g" d="M300 450 L300 -210 L0 -210"/>)";
  struct Case {
    const char* name;
    std::string face;
    std::vector<std::string> options;
    int cap, base, dec;
  };
  // Measured, 700 units become 21: the g's -210 gives -6.3, so -6, and an alphabetic of 100 gives
  // 3. Declared, 500 units become 21, a scale of 0.042: the alphabetic of 100 gives 4.2, so 4, and
  // the descent of -300 gives -12.6, so -13.
  const Case cases[] = {
      {"script", R"(units-per-em="1000" cap-height="700")", {}, 21, 0, -6},
      {"alphabetic", R"(units-per-em="1000" cap-height="700" alphabetic="100")", {}, 21, 3, -6},
      {"declared",
       R"(units-per-em="1000" cap-height="500" alphabetic="100" descent="-300")",
       {"--heights", "declared"},
       21,
       4,
       -13},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string svg =
        temp_text(std::string("base-") + c.name + ".svg", svg_font(glyphs, c.face));
    const std::string out = fixture::temp_dir() + "/base-" + c.name + ".skf";
    std::vector<std::string> args = {"import-svg", svg, "-o", out};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const fixture::Run r = strokefont(args);
    // A failure here ends the whole test, as the output that the next line loads could not be
    // relied on.
    ASSERT_EQ(r.status, 0) << r.err;
    const fontfile::LoadedFont f = fixture::load_font(out);
    EXPECT_EQ(f.header.org_to_cap, c.cap);
    EXPECT_EQ(f.header.org_to_base, c.base);
    EXPECT_EQ(f.header.org_to_dec, c.dec);
  }
  // A font export-svg wrote, measured as any other: its capitals scaled to 21 units.
  const std::string font = fixture::temp_dir() + "/base-sans.svg";
  ASSERT_EQ(strokefont({"export-svg", SAMPLE_FONT, "-o", font}).status, 0);
  const std::string measured = fixture::temp_dir() + "/base-measured.skf";
  ASSERT_EQ(strokefont({"import-svg", font, "-o", measured, "--heights", "measured"}).status, 0);
  EXPECT_EQ(fixture::load_font(measured).header.org_to_cap, 21);
  // The source has its cap line at 14. The 21 above therefore comes from measuring and scaling
  // anew, not from taking over the font's own grid, which is what happens without the option.
  EXPECT_EQ(fixture::load_font(SAMPLE_FONT).header.org_to_cap, 14);
}

TEST(ImportSvg, HeightsAreMeasuredFromTheGlyphs) {
  // The O overshoots the H and the T by 10 units at both ends, as round letters do, and still the
  // height reported below is 700, not 710 or 720.
  const std::string glyphs = R"(<glyph unicode="H" d="M0 0 L0 700 M400 0 L400 700 M0 350 L400 350"/>
<glyph unicode="O" d="M200 -10 C60 -10 0 150 0 350 C0 550 60 710 200 710 C340 710 400 550 400 350 C400 150 340 -10 200 -10 Z"/>
<glyph unicode="T" d="M0 700 L400 700 M200 700 L200 0"/>
<glyph unicode="g" d="M300 450 L300 -210 L0 -210"/>)";
  // The note's percentage is taken from the measured height: (700 - 500) / 700 is 29 %. A declared
  // 680 is only 3 % off and passes without a note. The two extreme values check that neither the
  // scale nor the percentage is upset by a number far outside the usual range.
  const struct {
    const char* name;
    std::string face;
    std::string note;
  } cases[] = {
      {"declared_low", R"(units-per-em="1000" cap-height="500" descent="-200")",
       "the capitals stand 700 units tall; the declared cap-height=\"500\" is 29 % off, and the "
       "capitals' height is the one scaled to the cap height\n"},
      {"declared_near", R"(units-per-em="1000" cap-height="680")", ""},
      {"declared_huge", R"(units-per-em="1000" cap-height="1e300" descent="1e300")",
       "the capitals stand 700 units tall; the declared cap-height=\"1e300\" is far off, and the "
       "capitals' height is the one scaled to the cap height\n"},
      {"declared_tiny", R"(units-per-em="1000" cap-height="1e-320")",
       "the capitals stand 700 units tall; the declared cap-height=\"1e-320\" is 100 % off, and "
       "the "
       "capitals' height is the one scaled to the cap height\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string svg = temp_text(std::string(c.name) + ".svg", svg_font(glyphs, c.face));
    const std::string out = fixture::temp_dir() + "/" + c.name + ".skf";
    const fixture::Run r = strokefont({"import-svg", svg, "-o", out});
    ASSERT_EQ(r.status, 0) << r.err;
    // The note, when there is one, comes as a line of its own before the total, and both begin
    // with the file's name.
    const std::string note = c.note.empty() ? "" : "strokefont: " + svg + ": " + c.note;
    EXPECT_EQ(r.err, note + "strokefont: " + svg + ": imported 4 glyphs, skipped 0\n");
    const fontfile::LoadedFont f = fixture::load_font(out);
    // The header is the same in all four cases, whatever the font-face declares, since the glyphs
    // decide. In declared_huge that holds for the absurd descent as well.
    EXPECT_EQ(f.header.org_to_cap, 21);
    EXPECT_EQ(f.header.org_to_base, 0);
    EXPECT_EQ(f.header.org_to_dec, -6) << "the g's 210 units below the base line";
    // H stands exactly as tall as the cap line.
    int top = 0;
    for (const auto& line : fontfile::glyph_lines(f.glyph('H')->strokes))
      for (const auto& p : line) top = std::max(top, p.y);
    EXPECT_EQ(top, 21);
  }
  // Without capitals the declared cap-height scales: 500 units become 21.
  const std::string small = temp_text(
      "small.svg", svg_font(R"(<glyph unicode="x" d="M0 0 L500 500"/>)", R"(cap-height="500")"));
  const std::string out = fixture::temp_dir() + "/small.skf";
  ASSERT_EQ(strokefont({"import-svg", small, "-o", out}).status, 0);
  EXPECT_EQ(fontfile::glyph_lines(fixture::load_font(out).glyph('x')->strokes),
            (std::vector<fontfile::Polyline>{{{0, 0}, {21, 21}}}));
}

// A font with one glyph far too wide and one stray subpath: the error says where in both
// units and what to do; --skip-unfit keeps the rest; --cap auto finds the largest size.
TEST(ImportSvg, GlyphsThatDoNotFitStopTheImportOrAreLeftOut) {
  const std::string svg =
      temp_text("stray.svg", svg_font(R"(<glyph unicode="I" d="M100 0 L100 700"/>
<glyph unicode="L" d="M100 700 L100 0 L500 0"/>
<glyph unicode=";" glyph-name="semicolon" d="M100 0 L120 100 M4006 120 L4010 130"/>
<glyph unicode="W" horiz-adv-x="2500" d="M0 700 L1250 0 L2500 700"/>)"));
  const std::string out = fixture::temp_dir() + "/stray.skf";
  const fixture::Run plain = strokefont({"import-svg", svg, "-o", out});
  EXPECT_EQ(plain.status, 1);
  // The semicolon limits the whole font here. Its farthest x, 4010, comes to 63.01 at --cap 11 and
  // rounds to 63, the last column, while at 12 it comes to 68.7.
  EXPECT_EQ(plain.err, "strokefont: " + svg +
                           ": glyph 'semicolon' (unicode \";\"): point 4006,120 (grid 120.2,3.6) "
                           "lies outside -64..63 at --cap 21; the largest --cap that fits is 11, "
                           "or --skip-unfit leaves out what does not fit\n");
  EXPECT_FALSE(fixture::file_exists(out));

  const fixture::Run skip = strokefont({"import-svg", svg, "-o", out, "--skip-unfit"});
  // Status 2 stands between success and failure: a font was written, but glyphs that were asked
  // for are not in it. A script can tell this from 0, where nothing was left out for its size, and
  // from 1, where there is no font.
  EXPECT_EQ(skip.status, 2);
  EXPECT_EQ(skip.err, "strokefont: " + svg +
                          ": imported 2 glyphs, skipped 2; left out as not fitting the grid: "
                          "glyph 'semicolon' (unicode \";\"), glyph (unicode \"W\")\n");
  // Only the glyphs that fit are there, in the order of their codes.
  const fontfile::LoadedFont kept = fixture::load_font(out);
  ASSERT_EQ(kept.glyphs.size(), 2u);
  EXPECT_EQ(kept.glyphs[0].code, 'I');
  EXPECT_EQ(kept.glyphs[1].code, 'L');

  // At the smaller cap height the W fits, as 2500 * 12 / 700 is 42.9, so three glyphs come in. The
  // semicolon's 4006 is still at 68.7 and stays out.
  const fixture::Run verbose =
      strokefont({"import-svg", svg, "-o", out, "--skip-unfit", "--verbose", "--cap", "12"});
  EXPECT_EQ(verbose.status, 2);
  EXPECT_EQ(verbose.err,
            "strokefont: " + svg +
                ": skipped glyph 'semicolon' (unicode \";\"): point 4006,120 (grid 68.7,2.1) "
                "lies outside -64..63 at --cap 12\n"
                "strokefont: " +
                svg +
                ": imported 3 glyphs, skipped 1; left out as not fitting the grid: glyph "
                "'semicolon' (unicode \";\")\n");

  // Without the stray semicolon the W alone sets the limit: its x of 2500 rounds to 61 at --cap 17
  // and to 64 at 18, one past the edge. So auto has to settle on 17.
  const std::string fitting =
      temp_text("fitting.svg",
                svg_font(R"(<glyph unicode="W" horiz-adv-x="2500" d="M0 700 L1250 0 L2500 700"/>
<glyph unicode="I" d="M100 0 L100 700"/>)"));
  const fixture::Run autocap = strokefont({"import-svg", fitting, "-o", out, "--cap", "auto"});
  EXPECT_EQ(autocap.status, 0) << autocap.err;
  // The total names the cap height only here, where the import chose it itself.
  EXPECT_EQ(autocap.err, "strokefont: " + fitting + ": imported 2 glyphs at --cap 17, skipped 0\n");
  EXPECT_EQ(fixture::load_font(out).header.org_to_cap, 17);
  EXPECT_EQ(fixture::load_font(out).glyph('W')->width, 61);  // 2500 units at 17/700: 60.7
  // 0 and 64 lie just outside the range on either side, "big" is no number, and the empty string
  // checks that a missing value is not read as 0 or as the default.
  for (const char* bad : {"0", "64", "big", ""}) {
    const fixture::Run r = strokefont(
        {"import-svg", fitting, "-o", fixture::temp_dir() + "/bad-cap.skf", "--cap", bad});
    EXPECT_EQ(r.status, 1) << bad;
    // An empty value would show as a bare pair of quotes, so the message says "nothing" instead;
    // anything else is quoted as it was given.
    std::string shown = *bad ? "'" : "nothing";
    shown.append(bad).append(*bad ? "'" : "");
    // A bad option is reported under the command's name, without a file, as the fault lies in the
    // command line and not in the font.
    EXPECT_EQ(r.err, "strokefont import-svg: --cap: " + shown +
                         " is not a cap height: give 1 to 63 or auto\n");
  }
}

TEST(ImportSvg, CodesChooseByListsAndRangesInTheEncoding) {
  // Nine glyphs: six have a code in Latin-1, and the euro, the opening quote and the long dash do
  // not. The comma and the dash are there because the --codes list uses the same two characters as
  // its own signs.
  const std::string svg = temp_text("codes.svg", svg_font(R"(<glyph unicode="A" d="M0 0 L0 700"/>
<glyph unicode="B" d="M0 0 L0 700"/><glyph unicode="C" d="M0 0 L0 700"/>
<glyph unicode="-" d="M0 300 L300 300"/><glyph unicode="," d="M0 0 L0 -100"/>
<glyph unicode="&#xe9;" d="M0 0 L0 500"/><glyph unicode="&#x20ac;" d="M0 0 L0 700"/>
<glyph unicode="&#x201c;" d="M0 700 L0 600"/><glyph unicode="&#x2014;" d="M0 300 L900 300"/>)"));
  // A comma or a dash standing alone means that character, and so does a dash as the last item in
  // "A-C,-". Numbers may be decimal or hexadecimal. In "A-0x-1" the first dash parts the range,
  // which leaves "0x-1" as its upper end and as the text the message quotes. Expected codes are
  // listed in rising order, however the option orders them.
  const struct {
    std::vector<std::string> args;
    std::vector<int> codes;  // empty: an error
    std::string message;
  } cases[] = {
      {{}, {',', '-', 'A', 'B', 'C', 0xe9}, ""},
      {{"--codes", "0x41-0x42,0xe9"}, {'A', 'B', 0xe9}, ""},
      {{"--codes", "A-C,-"}, {'-', 'A', 'B', 'C'}, ""},
      {{"--codes", ","}, {','}, ""},
      {{"--codes", "-"}, {'-'}, ""},
      {{"--codes", "\xc3\xa9,66"}, {'B', 0xe9}, ""},  // é is 0xe9 in Latin-1; 66 is B
      {{"--first", "B", "--last", "0x43"}, {'B', 'C'}, ""},
      // From code 0, not from the digit 0 (0x30), which would leave out the comma and dash.
      {{"--last", "B"}, {',', '-', 'A', 'B'}, ""},
      {{"--first", "C", "--last", "\xc3\xa9"}, {'C', 0xe9}, ""},
      // cp1252 has the euro, the quotes and the dashes Latin-1 lacks.
      {{"--encoding", "cp1252"}, {',', '-', 'A', 'B', 'C', 0x80, 0x93, 0x97, 0xe9}, ""},
      {{"--encoding", "cp1252", "--codes", "\xe2\x82\xac,A"}, {'A', 0x80}, ""},
      {{"--codes", ""},
       {},
       "--codes: an empty list holds no code: give codes and ranges such as 0x20-0x7e,0xe9"},
      {{"--codes", "Z-A"},
       {},
       "--codes: the range Z (0x5a) to A (0x41) is reversed: it holds no code; write A-Z"},
      {{"--codes", "A,,B"}, {}, "--codes: A,,B has an empty item"},
      {{"--codes", "0x100"}, {}, "--codes: '0x100' is not a code (a character, 0xNN or 0 to 255)"},
      {{"--codes", "\xe2\x82\xac"}, {}, "--codes: '\xe2\x82\xac' has no code in latin1"},
      {{"--first", "Z", "--last", "A"},
       {},
       "--first: Z (0x5a) lies above the last code, A (0x41): no code lies between them"},
      {{"--first", "\xe2\x82\xac"}, {}, "--first: '\xe2\x82\xac' has no code in latin1"},
      {{"--last", "256"}, {}, "--last: '256' is not a code (a character, 0xNN or 0 to 255)"},
      {{"--codes", "A-0x-1"}, {}, "--codes: '0x-1' is not a code (a character, 0xNN or 0 to 255)"},
      {{"--codes", "A", "--first", "A"},
       {},
       "--codes: a list of codes takes the place of a first and last code; give one or the other"},
  };
  for (const auto& c : cases) {
    std::string trace;
    for (const auto& a : c.args) trace += a + " ";
    SCOPED_TRACE(trace);
    const std::string out = fixture::temp_dir() + "/codes.skf";
    // All cases share one output file. It is removed first, so that in an error case a font left
    // by the case before does not look like one written now. On the first pass there is nothing to
    // remove, and the result is ignored.
    std::remove(out.c_str());
    std::vector<std::string> args = {"import-svg", svg, "-o", out};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const fixture::Run r = strokefont(args);
    if (c.codes.empty()) {
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.err, "strokefont import-svg: " + c.message + "\n");
      EXPECT_FALSE(fixture::file_exists(out));
      // No font was written, so there is nothing to load and compare.
      continue;
    }
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<int> codes;
    for (const auto& g : fixture::load_font(out).glyphs) codes.push_back(g.code);
    EXPECT_EQ(codes, c.codes);
  }
}

// Inputs made to break the import: each ends in a font or a message, never a fault.
TEST(ImportSvg, HostileInputsEndInAResultOrAMessage) {
  // A plain capital 700 units tall. Put beside a broken glyph, it gives the import a height to
  // scale by, so that the message is about the other glyph and --cap 21 means 0.03 grid units to
  // the unit.
  const std::string letter_a = R"(<glyph unicode="A" d="M 0 0 L 300 700 L 600 0"/>)";
  std::string deep = "<svg xmlns=\"http://www.w3.org/2000/svg\">";
  // The opening and closing tags balance, so the file is well-formed XML and has to import; only
  // its depth is unusual.
  for (int k = 0; k < 50000; ++k) deep += "<g>";
  deep += "<font><font-face cap-height=\"700\"/>" + letter_a + "</font>";
  for (int k = 0; k < 50000; ++k) deep += "</g>";
  deep += "</svg>";
  std::string far_curves = "M 0 0 q";
  // Each curve returns to where it started, so the end points alone look harmless. With the
  // control point at 9e9 the curve reaches half as far, 4.5e9, and that is the point the message
  // names.
  for (int k = 0; k < 10000; ++k) far_curves += " 9e9 0 0 0";
  std::string long_path = "M 0 0";
  // The control points lie at x 2000, but the curves swing only about 577 units to each side, 17
  // grid units, so they stay on the grid. Sideways alone a curve covers some 69 grid units, about
  // 690 steps of a tenth. Two hundred of them make well over the 65536 points allowed.
  for (int k = 0; k < 100; ++k) long_path += " C 2000 0 -2000 700 0 700 C 2000 700 -2000 0 0 0";
  std::string duplicates;
  for (int k = 0; k < 100000; ++k) duplicates += R"(<glyph unicode="A" d="M 0 0 L 1 1"/>)";
  // In the overflow case two moves of 1e308 add up to 2e308, past the largest double, about
  // 1.8e308. In the denormal case 21 / 1e-320 would be infinite, and a lone lower-case letter
  // offers no capital to measure in its place.
  const struct {
    const char* name;
    std::string svg;
    int status;
    std::string err;  // after "strokefont: FILE: "
  } cases[] = {
      // 50k nested elements: the search for <font> walks them without recursion.
      {"deep", deep, 0, "imported 1 glyph, skipped 0"},
      // Relative moves that add up past the largest number.
      {"overflow", svg_font(R"(<glyph unicode="A" d="m 1e308 0 m 1e308 0 q 0 0 0 0"/>)"), 1,
       "glyph (unicode \"A\"): path data: a position lies beyond the range of numbers at "
       "character 20"},
      // A cap-height that scales nothing to infinity, when there are no capitals to measure.
      {"denormal", svg_font(R"(<glyph unicode="a" d="M 0 0 L 0 0"/>)", R"(cap-height="1e-320")"), 1,
       "cap-height=\"1e-320\" gives no finite scale"},
      // Control points at 9e9: refused from the curve's extent, before anything is flattened.
      {"far", svg_font(R"(<glyph unicode="A" d=")" + far_curves + R"("/>)"), 1,
       "glyph (unicode \"A\"): point 4500000000,0 (grid 135000000,0) lies outside -64..63 at "
       "--cap 21; no --cap fits, or --skip-unfit leaves out what does not fit"},
      // Huge numbers are given as they are, never as a cast's garbage.
      {"huge",
       svg_font(letter_a + R"(<glyph unicode="B" horiz-adv-x="1e300" d="M 0 0 L 1e300 -1e300"/>)"),
       1,
       "glyph (unicode \"B\"): horiz-adv-x 1e300 (grid 3e+298) lies outside -128..127 at --cap "
       "21; no --cap fits, or --skip-unfit leaves out what does not fit"},
      // A path within the grid but too long to follow: refused before it is followed.
      {"long", svg_font(letter_a + R"(<glyph unicode="B" d=")" + long_path + R"("/>)"), 1,
       "glyph (unicode \"B\"): its path is too long to follow on the grid (more than 65536 points "
       "a tenth of a grid unit apart); --skip-unfit leaves out what does not fit"},
      // Numbers beyond the range of doubles are named as written, never taken for absent.
      {"beyond",
       svg_font(letter_a + R"(<glyph unicode="B" horiz-adv-x="1e400" d="M 0 0 L 1 700"/>)"), 1,
       "glyph (unicode \"B\"): horiz-adv-x=\"1e400\" lies beyond the range of numbers"},
      {"beyond_cap",
       svg_font(R"(<glyph unicode="a" d="M 0 0 L 1 700"/>)", R"(cap-height="-1e999")"), 1,
       "<font-face>: cap-height=\"-1e999\" lies beyond the range of numbers"},
      // 100k glyphs of one code: one line, not one a duplicate.
      {"duplicates", svg_font(letter_a + duplicates), 0, "imported 1 glyph, skipped 100000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string svg = temp_text(std::string("hostile-") + c.name + ".svg", c.svg);
    const std::string out = fixture::temp_dir() + "/hostile-" + c.name + ".skf";
    const fixture::Run r = strokefont({"import-svg", svg, "-o", out});
    EXPECT_EQ(r.status, c.status);
    // The whole error output is compared, so an additional line fails the test. For the duplicates
    // this shows that the 100000 skipped glyphs are counted and not listed.
    EXPECT_EQ(r.err, "strokefont: " + svg + ": " + c.err + "\n");
    // The font exists exactly when the status is 0: a refused input leaves no file, and an
    // accepted one does write its font.
    EXPECT_EQ(fixture::file_exists(out), c.status == 0);
  }
}

// ---- round trip --------------------------------------------------------------------------

std::vector<fontfile::STROKE> without_scans(const std::vector<fontfile::STROKE>& s) {
  // Strokes with opcode 1 are taken out and the others keep their order. It is applied to both
  // sides of a comparison, so that a difference in those strokes alone does not count against the
  // round trip.
  std::vector<fontfile::STROKE> out;
  for (const auto& k : s)
    if (k.opcode != 1) out.push_back(k);
  return out;
}

// Takes a font out to SVG and back and expects the same header heights, codes, widths and strokes.
// An ASSERT that fails returns from this helper only, so a caller looping over fonts goes on to
// the next one. The tag names the files and marks the messages, and must differ from font to font.
void expect_round_trip(const std::string& font, const std::string& tag) {
  const fontfile::LoadedFont original = fixture::load_font(font);
  const std::string svg = fixture::temp_dir() + "/" + tag + ".svg";
  const std::string back = fixture::temp_dir() + "/" + tag + "-back.skf";
  ASSERT_EQ(strokefont({"export-svg", font, "-o", svg}).status, 0) << tag;
  // A file export-svg wrote comes back on its own grid, by the heights it declares.
  const fixture::Run r = strokefont({"import-svg", svg, "-o", back});
  ASSERT_EQ(r.status, 0) << tag << ": " << r.err;
  const fontfile::LoadedFont again = fixture::load_font(back);
  EXPECT_EQ(again.header.org_to_cap, original.header.org_to_cap) << tag;
  EXPECT_EQ(again.header.org_to_base, original.header.org_to_base) << tag;
  EXPECT_EQ(again.header.org_to_dec, original.header.org_to_dec) << tag;
  // Codes below 0x20 and 0x7f have no character in an SVG font.
  std::vector<fontfile::Glyph> kept;
  // These codes are dropped from the expected side by the same rule the export follows, so the two
  // lists can be matched by position.
  for (const auto& g : original.glyphs)
    if (g.code >= 0x20 && g.code != 0x7f) kept.push_back(g);
  // The loop below indexes both lists with one counter, so a difference in length has to end the
  // check here.
  ASSERT_EQ(again.glyphs.size(), kept.size()) << tag;
  for (size_t k = 0; k < kept.size(); ++k) {
    const auto& a = kept[k];
    const auto& b = again.glyphs[k];
    EXPECT_EQ(a.code, b.code) << tag;
    EXPECT_EQ(a.width, b.width) << tag << " code " << a.code;
    EXPECT_EQ(without_scans(a.strokes), without_scans(b.strokes)) << tag << " code " << a.code;
  }
}

// The encoding carries a code's character out and back: cp437 keeps even the codes below 0x20,
// which Latin-1 leaves without one.
TEST(SvgRoundTrip, TheEncodingCarriesEveryCodeOutAndBack) {
  // The codes are chosen for what cp437 makes of them: 0x01 is ☺, 0x80 is Ç and 0xc9 is ╔. None of
  // these has the same code in Latin-1.
  const std::string json = temp_text("pc-round.json", R"({"glyphs": [
      {"code": "0x01", "width": 9, "strokes": "M0,0 L4,21"},
      {"code": "A", "width": 9, "strokes": "M0,0 L4,21 L8,0"},
      {"code": "0x80", "width": 9, "strokes": "M8,21 L0,10 L8,0"},
      {"code": "0xc9", "width": 9, "strokes": "M0,0 L0,21 L8,21"}]})");
  const std::string font = fixture::temp_dir() + "/pc-round.skf";
  ASSERT_EQ(strokefont({"compile", json, "-o", font}).status, 0);
  const std::string svg = fixture::temp_dir() + "/pc-round.svg";
  ASSERT_EQ(strokefont({"export-svg", font, "-o", svg, "--encoding", "cp437"}).status, 0);
  const std::string back = fixture::temp_dir() + "/pc-round-back.skf";
  // The encoding has to be named again on the way back. The SVG holds characters, and it is the
  // encoding that turns ╔ into 0xc9 again.
  const fixture::Run r = strokefont({"import-svg", svg, "-o", back, "--encoding", "cp437"});
  ASSERT_EQ(r.status, 0) << r.err;
  const fontfile::LoadedFont a = fixture::load_font(font), b = fixture::load_font(back);
  ASSERT_EQ(b.glyphs.size(), a.glyphs.size());
  for (size_t k = 0; k < a.glyphs.size(); ++k) {
    EXPECT_EQ(b.glyphs[k].code, a.glyphs[k].code);
    EXPECT_EQ(without_scans(b.glyphs[k].strokes), without_scans(a.glyphs[k].strokes));
  }
  // Read as Latin-1, the smiley and the box corner have no code; the rest land elsewhere.
  const fixture::Run latin1 = strokefont({"import-svg", svg, "-o", back, "--verbose"});
  EXPECT_EQ(latin1.status, 0) << latin1.err;
  EXPECT_NE(latin1.err.find("no code in latin1"), std::string::npos) << latin1.err;
}

// A font's own code page, recorded in the file export-svg wrote, is the one its glyphs come back
// in: without --encoding the import takes it and says so; a differing --encoding is said once.
TEST(SvgRoundTrip, TheFilesRecordedCodePageIsTakenUnlessEncodingIsGiven) {
  // The \n is JSON's escape, as the raw string leaves it alone, so Encoding: cp1251 stands on its
  // own line of the font's text. In cp1251, 0xc0 is the Cyrillic capital А and 0xe9 is й.
  const std::string json = temp_text("cyr-round.json", R"({"text": "Cyr\nEncoding: cp1251",
      "glyphs": [{"code": "A", "width": 9, "strokes": "M0,0 L4,21 L8,0"},
      {"code": "0xc0", "width": 9, "strokes": "M0,0 L4,21 L8,0 M2,8 L6,8"},
      {"code": "0xe9", "width": 9, "strokes": "M0,0 L0,14 L8,0 L8,14"}]})");
  const std::string font = fixture::temp_dir() + "/cyr-round.skf";
  ASSERT_EQ(strokefont({"compile", json, "-o", font}).status, 0);
  const std::string svg = fixture::temp_dir() + "/cyr-round.svg";
  // No --encoding is given here; the code page named in the font's text is what the file then
  // records.
  ASSERT_EQ(strokefont({"export-svg", font, "-o", svg}).status, 0);
  const std::string back = fixture::temp_dir() + "/cyr-round-back.skf";
  const fontfile::LoadedFont a = fixture::load_font(font);

  const fixture::Run own = strokefont({"import-svg", svg, "-o", back});
  ASSERT_EQ(own.status, 0) << own.err;
  // Only parts of the output are looked for, so other lines may stand beside the note without
  // failing the test.
  EXPECT_NE(own.err.find(svg + ": note: the file records the font's Encoding: cp1251; its glyphs "
                               "become the codes of cp1251"),
            std::string::npos)
      << own.err;
  EXPECT_NE(own.err.find("imported 3 glyphs, skipped 0"), std::string::npos) << own.err;
  const fontfile::LoadedFont b = fixture::load_font(back);
  ASSERT_EQ(b.glyphs.size(), a.glyphs.size());
  for (size_t k = 0; k < a.glyphs.size(); ++k) {
    EXPECT_EQ(b.glyphs[k].code, a.glyphs[k].code);
    EXPECT_EQ(without_scans(b.glyphs[k].strokes), without_scans(a.glyphs[k].strokes));
  }
  // The text has to survive the trip too, or a second export of the imported font would no longer
  // know its code page. The leading line break makes sure the entry starts a line.
  EXPECT_NE(b.text_bytes().find("\nEncoding: cp1251"), std::string::npos) << b.text_bytes();

  // --codes names characters of the recorded code page too: \xd0\xb9 is cp1251's 0xe9.
  const fixture::Run two = strokefont({"import-svg", svg, "-o", back, "--codes", "A,\xd0\xb9"});
  ASSERT_EQ(two.status, 0) << two.err;
  const fontfile::LoadedFont chosen = fixture::load_font(back);
  // Checked before glyphs[1] is read. A is 0x41 and comes first, so the second glyph is й.
  ASSERT_EQ(chosen.glyphs.size(), 2u);
  EXPECT_EQ(chosen.glyphs[1].code, 0xe9);

  // Another code page, given: said once, and its codes are what the characters have in it.
  const fixture::Run koi = strokefont({"import-svg", svg, "-o", back, "--encoding", "koi8-r"});
  ASSERT_EQ(koi.status, 0) << koi.err;
  const std::string said =
      "note: the file records the font's Encoding: cp1251; --encoding koi8-r is used instead";
  EXPECT_NE(koi.err.find(said), std::string::npos) << koi.err;
  // Looks for the note again from one character past its first place. If it is not there at all,
  // npos + 1 wraps to 0 and the search again finds nothing, so a missing note fails only the check
  // above.
  EXPECT_EQ(koi.err.find(said, koi.err.find(said) + 1), std::string::npos) << koi.err;
  // The two notes exclude each other: once another encoding is given, the recorded one must not be
  // announced as the one in use.
  EXPECT_EQ(koi.err.find("become the codes"), std::string::npos) << koi.err;
  EXPECT_TRUE(fixture::load_font(back).glyph(0xe1));  // koi8-r's \xd0\x90 (the capital A)
}

TEST(SvgRoundTrip, SampleFont) {
  expect_round_trip(SAMPLE_FONT, "sans-round");
}

// Runs the round trip over every font in the Hershey directory, which brings in far more shapes
// and widths than the sample. Without any fonts there the test is reported as skipped, not as
// passed.
TEST(SvgRoundTrip, EveryImportedHersheyFont) {
  const std::vector<std::string> names = fixture::hershey_font_names();
  if (names.empty()) GTEST_SKIP() << "no Hershey fonts in " << fixture::kHersheyDir;
  for (const std::string& n : names) {
    // The helper adds .svg and -back.skf to the same stem, so its files lie beside this one
    // without writing over it.
    const std::string font = fixture::temp_dir() + "/svg-" + n + ".skf";
    ASSERT_EQ(strokefont({"import-hershey", fixture::hershey_font(n), "-o", font}).status, 0) << n;
    expect_round_trip(font, "svg-" + n);
  }
}

}  // namespace
