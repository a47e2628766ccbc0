// LFF and CXF fonts read into glyphs on the grid: the geometry of arcs and composites, the
// untidy lines real files hold, what is refused, and LibreCAD's own fonts measured against
// their source.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fontfile/lines.h"
#include "formats/cad_font.h"
#include "support/distance.h"

namespace {

using formats::CadFormat;
using formats::PathPoint;

// Options for an import whose capitals are `cap` grid units tall. A cap of 0 leaves the choice to
// the importer, and the result's own cap then tells what it chose.
formats::CadImportOptions at_cap(int cap, formats::Encoding e = formats::Encoding::Latin1) {
  formats::CadImportOptions o;
  o.cap = cap;
  o.encoding = e;
  o.source_name = "test";
  return o;
}

// The pointer leads into r's own glyphs, so r must outlive it. A code the font does not have gives
// nullptr, which the tests also use to show that a glyph was left out.
const fontfile::GlyphDef* glyph(const formats::CadImport& r, int code) {
  for (const auto& g : r.font.glyphs)
    if (g.code == code) return &g;
  return nullptr;
}

// Turns the stored strokes back into polylines, so the tests compare what the font itself holds
// after rounding to the grid, not what the text said.
std::vector<fontfile::Polyline> lines_of(const fontfile::GlyphDef& g) {
  std::vector<fontfile::STROKE> s(g.strokes.begin(), g.strokes.end());
  return fontfile::glyph_lines(s);
}

// Joins the notes with line ends, so one search covers them all and a failure can print them
// together.
std::string notes(const formats::CadImport& r) {
  std::string all;
  for (const std::string& n : r.notes) all += n + "\n";
  return all;
}

// An H 9 units tall at --cap 9: one grid unit a unit, so that the points come back as written.
constexpr const char* kHead =
    "# Format: LibreCAD Font 1\n# Name: Test\n# LetterSpacing: 2\n# WordSpacing: 5\n\n"
    "[0048] H\n0,0;0,9\n6,0;6,9\n0,4.5;6,4.5\n\n";

// Follows composites through two levels: Á takes in A, and Ǻ takes in Á. U+01FA cut to its low
// byte would be 0xfa, so asking for that code shows that a character outside the encoding is
// dropped and not squeezed into it.
TEST(LffImport, PolylinesCompositesAndSpacingAsTheFileGivesThem) {
  const std::string lff = std::string(kHead) +
                          "[0041] A\n0,0;3,9;6,0\n1,3;5,3\n\n"
                          "[00c1] Á\nC0041\n3,10;4,11\n\n"
                          "[01fa] Ǻ\nC00c1\n2,12;4,12\n\n";
  const auto r = formats::import_cad(lff, CadFormat::Lff, at_cap(9));
  ASSERT_TRUE(r.ok()) << r.error().text();
  const fontfile::GlyphDef* a = glyph(r.value(), 'A');
  ASSERT_TRUE(a);
  EXPECT_EQ(lines_of(*a),
            (std::vector<fontfile::Polyline>{{{0, 0}, {3, 9}, {6, 0}}, {{1, 3}, {5, 3}}}));
  EXPECT_EQ(a->width, 6 + 2);  // its rightmost ink and LetterSpacing
  const fontfile::GlyphDef* aa = glyph(r.value(), 0xc1);
  ASSERT_TRUE(aa);
  EXPECT_EQ(lines_of(*aa).size(), 3u);  // the A's two lines, then its own
  EXPECT_EQ(lines_of(*aa).back(), (fontfile::Polyline{{3, 10}, {4, 11}}));
  // The space the file lacks is WordSpacing wide.
  const fontfile::GlyphDef* space = glyph(r.value(), ' ');
  ASSERT_TRUE(space);
  EXPECT_EQ(space->width, 5);
  EXPECT_EQ(r.value().font.header.org_to_cap, 9);
  // Ǻ lies beyond Latin-1; what Latin-1 has and the file lacks is counted.
  EXPECT_FALSE(glyph(r.value(), 0xfa));
  // Latin-1 has 95 printable codes from 0x20 to 0x7e and 96 from 0xa0 to 0xff, 191 together. H, A,
  // Á and the space made from WordSpacing are there, which leaves 187.
  EXPECT_EQ(r.value().lacking.size(), 191u - 4u);
}

// A bulge is the tangent of a quarter of the arc's angle, so 1 means 180 degrees and the sign
// gives the direction. Running both signs over the same chord catches a mirrored arc, which a test
// of the radius alone would let pass.
TEST(LffImport, ABulgeBendsTheSegmentEndingAtItsVertexCounterClockwise) {
  // A half circle from (0,0) to (8,0): bulge 1 counter-clockwise dips below the chord, -1 rises.
  for (const double bulge : {1.0, -1.0}) {
    const std::string lff =
        std::string(kHead) + "[006f] o\n0,0;8,0,A" + std::to_string(bulge) + "\n\n";
    const auto r = formats::import_cad(lff, CadFormat::Lff, at_cap(9));
    ASSERT_TRUE(r.ok()) << r.error().text();
    const fontfile::GlyphDef* o = glyph(r.value(), 'o');
    ASSERT_TRUE(o);
    const auto lines = lines_of(*o);
    ASSERT_EQ(lines.size(), 1u);
    // Both start at 0, the height of the chord, so an arc that stays on one side of it leaves the
    // other extreme at 0.
    int lowest = 0, highest = 0;
    for (const auto& p : lines[0]) {
      lowest = std::min(lowest, p.y);
      highest = std::max(highest, p.y);
      // The circle has its centre at (4,0) and radius 4. Rounding to the grid moves a point by at
      // most half a cell's diagonal, about 0.707, hence the 0.71.
      EXPECT_NEAR(std::hypot(p.x - 4, p.y), 4, 0.71) << p.x << "," << p.y;
    }
    // Bulge 1 must reach down to -4 and not rise above 0; for -1 the two extremes change roles.
    EXPECT_EQ(bulge > 0 ? lowest : highest, bulge > 0 ? -4 : 4);
    EXPECT_EQ(bulge > 0 ? highest : lowest, 0);
  }
}

// One damaged input and the note it must leave. In the LFF test `glyphs` is whole glyph text added
// after kHead; in the CXF test it is a single entity line put inside an H.
struct Untidy {
  const char* what;
  const char* glyphs;
  const char* said;  // in a note
};

// Each case spells the same I, one line from (3,0) to (3,9), with one blemish added. One expected
// drawing therefore serves them all, and shows that the damage costs nothing beyond itself.
TEST(LffImport, UntidyLinesAreReadPastWithANoteNamingTheLine) {
  const Untidy cases[] = {
      {"a header with #", "[#0049] I\n3,0;3,9\n\n", ""},
      {"a missing comma before A", "[0049] I\n3,0;3,9A0\n\n", ""},
      {"a vertex of one number", "[0049] I\n3,0;3,9;7\n\n", "line 12: vertex \"7\" has one number"},
      {"a stray line", "[0049] I\n3,0;3,9\n\n4,4;5,5\n",
       "line 14: \"4,4;5,5\" lies outside any glyph"},
      {"a glyph defined twice", "[0049] I\n3,0;3,9\n\n[0049] I\n1,1;2,2\n\n",
       "line 14: U+0049 is defined again (first at line 11); the first is kept"},
      {"a composite naming itself", "[0049] I\nC0049\n3,0;3,9\n\n", "names itself"},
      {"a bracket too many", "[[0049] I\n3,0;3,9\n\n", "has a [ too many"},
      // A line that cannot be read: left out, said with its text, the glyph kept without it.
      {"words", "[0049] I\n3,0;3,9\nthis is junk\n\n",
       "line 13: \"this is junk\": vertex \"this is junk\" does not parse: it is x,y or "
       "x,y,A<bulge>; the line is skipped"},
      {"a vertex", "[0049] I\n3,0;3,9\n3,0;x,9\n\n",
       "line 13: \"3,0;x,9\": vertex \"x,9\" does not parse: \"x\" is not a number; the line is "
       "skipped"},
      {"a bulge", "[0049] I\n3,0;3,9\n3,0;3,9,B2\n\n", "line 13: \"3,0;3,9,B2\": vertex"},
      {"a number beyond range", "[0049] I\n3,0;3,9\n3,0;3,1e300\n\n", "lies beyond range"},
      {"an arc of zero radius", "[0049] I\n3,0;3,0,A1\n3,0;3,9\n\n",
       "line 12: \"3,0;3,0,A1\": an arc of zero radius"},
      {"an absurd arc", "[0049] I\n3,0;3,9\n3,0;3,9,A0.0000000001\n\n", "absurd radius"},
      {"a composite that does not parse", "[0049] I\nCzz\n3,0;3,9\n\n",
       "line 12: \"Czz\": it is no composite"},
      {"a missing glyph", "[0049] I\nC0058\n3,0;3,9\n\n",
       "line 12: glyph U+0049 (I) at line 11 names U+0058, which the file does not define; the "
       "line "
       "is skipped"},
      {"a composite loop", "[0049] I\nC004a\n3,0;3,9\n\n[004a] J\nC0049\n\n",
       "line 16: glyph U+004A (J) at line 15 names U+0049, whose composites lead back to it"},
  };
  for (const Untidy& c : cases) {
    const auto r = formats::import_cad(std::string(kHead) + c.glyphs, CadFormat::Lff, at_cap(9));
    ASSERT_TRUE(r.ok()) << c.what << ": " << r.error().text();
    const fontfile::GlyphDef* i = glyph(r.value(), 'I');
    ASSERT_TRUE(i) << c.what;
    EXPECT_EQ(lines_of(*i), (std::vector<fontfile::Polyline>{{{3, 0}, {3, 9}}})) << c.what;
    // Only a part of the notes is compared, so a case may leave further notes without failing.
    EXPECT_NE(notes(r.value()).find(c.said), std::string::npos) << c.what << ":\n"
                                                                << notes(r.value());
  }
}

// One input the import must refuse, with a part of the error it must give.
struct Bad {
  const char* what;
  const char* glyphs;
  const char* said;
};

// Marks the border with the test above: a bad line inside a glyph is skipped, but a glyph header
// that cannot be read, or a point outside the grid, fails the whole import.
TEST(LffImport, InputThatCannotBeReadIsRefusedSayingWhere) {
  // The H of kHead is 9 units tall and the cap is 9, so the scale is 1 and the point 3,90 stays at
  // 90, past the highest grid value of 63. The message gives the point both as written and on the
  // grid.
  const Bad cases[] = {
      {"a header", "[00zz] ?\n0,0;1,1\n\n", "line 11: glyph header \"[00zz] ?\" does not parse"},
      {"a header past Unicode", "[110000] ?\n0,0;1,1\n\n", "lies beyond Unicode"},
      {"a glyph that does not fit", "[0069] i\n3,0;3,90\n\n",
       "glyph U+0069 (i) at line 11: point 3,90 (grid 3,90) lies outside -64..63 at cap 9"},
  };
  for (const Bad& c : cases) {
    const auto r = formats::import_cad(std::string(kHead) + c.glyphs, CadFormat::Lff, at_cap(9));
    ASSERT_FALSE(r.ok()) << c.what;
    EXPECT_NE(r.error().text().find(c.said), std::string::npos)
        << c.what << ": " << r.error().text();
  }
  // Text without any glyph is refused as being no LFF font, unlike the inputs below, whose glyphs
  // are found but end up with nothing to draw.
  const auto none = formats::import_cad("just words\n", CadFormat::Lff, at_cap(9));
  ASSERT_FALSE(none.ok());
  EXPECT_NE(none.error().text().find("not an LFF font"), std::string::npos);
  // Glyphs whose every line is skipped draw nothing: there is no font to make.
  const auto unread =
      formats::import_cad("[0041] A\nthis is junk\n\n[0042] B\n0,x\n\n", CadFormat::Lff, at_cap(9));
  ASSERT_FALSE(unread.ok());
  EXPECT_NE(unread.error().text().find("no glyph reaches above the base line"), std::string::npos)
      << unread.error().text();
  // The lines read past are the reason, and the refusal says them: a failed import's notes reach
  // nobody otherwise.
  EXPECT_NE(unread.error().text().find("read past: line 2: \"this is junk\""), std::string::npos)
      << unread.error().text();
  // The only glyph consists of one composite line whose target is absent. Skipping it leaves
  // nothing to draw, and the error has to carry the reason here too.
  const auto composite = formats::import_cad("[0041] A\nC0042\n\n", CadFormat::Lff, at_cap(9));
  ASSERT_FALSE(composite.ok());
  EXPECT_NE(composite.error().text().find("names U+0042, which the file does not define"),
            std::string::npos)
      << composite.error().text();
}

// Each glyph names the one before it twice, so U+0100+k stands for 2^k segments: 2 for U+0101, 4
// for U+0102. There is no loop to detect, so only a limit on the segments stops the growth, and
// 65536, which is 2^16, is first exceeded at k = 17.
TEST(LffImport, AChainOfCompositesDoublingEachTimeIsBounded) {
  std::string lff = std::string(kHead) + "[0100] a\n0,0;1,1\n\n";
  for (int k = 1; k < 30; ++k) {
    char head[64];
    // For k = 1 this writes "[0101] x" followed by C0100 twice.
    std::snprintf(head, sizeof head, "[%04x] x\nC%04x\nC%04x\n\n", 0x100 + k, 0xff + k, 0xff + k);
    lff += head;
  }
  // U+011d is 0x100 + 29, the last glyph of the chain, and would unfold to 2^29 segments, more
  // than 500 million.
  lff += "[0049] I\nC011d\n\n";
  const auto r = formats::import_cad(lff, CadFormat::Lff, at_cap(9));
  ASSERT_FALSE(r.ok());
  EXPECT_NE(r.error().text().find("more than 65536 segments"), std::string::npos)
      << r.error().text();
}

// ---- CXF ----------------------------------------------------------------------------------

TEST(CxfImport, EveryEntityKindBothHeadersAndTheDeclaredEncoding) {
  // ISO 8859-2: 0xa9 is Š, 0xb9 š.
  const std::string cxf =
      "# Format:            QCad II Font\n# Encoding:          ISO8859-2\n"
      "# LetterSpacing:     1\n# WordSpacing:       4\n# Name:              Test\n\n"
      "[H] 3\nL 0,0,0,9\nL 6,0,6,9\nL 0,4.5,6,4.5\n\n"
      "[\xa9] 2\nL 0,0,6,0\nL 6,0,6,9\n\n"                        // Š: two lines meeting, one run
      "[0062] b\nL 0,0,0,9\nA 3,3,3,180,360\nAR 3,3,3,180,0\n\n"  // b: a stem and a circle
      "[o] 1\nA 3,3,3,0,360\n\n"
      "[]] 2\nPL 0,0,0;0,9,0;2,9,0\nPLC 3,3,1;5,3,1\n\n"
      "[\xb9] 5\nL 0,0,1,1\n\n";  // š: the count does not match
  // Two encodings meet here: the one in the header says how the file's bytes are read, and the one
  // in the options says which code each character gets in the font. Latin-1 has no Š, so with the
  // default options that glyph would have no code.
  const auto r = formats::import_cad(cxf, CadFormat::Cxf,
                                     at_cap(9, formats::find_encoding("iso-8859-2").value()));
  ASSERT_TRUE(r.ok()) << r.error().text();
  const fontfile::GlyphDef* s = glyph(r.value(), 0xa9);
  ASSERT_TRUE(s);
  // The two L entities share the point (6,0) and must come back as one polyline of three points,
  // not as two lines.
  EXPECT_EQ(lines_of(*s), (std::vector<fontfile::Polyline>{{{0, 0}, {6, 0}, {6, 9}}}));
  EXPECT_EQ(s->width, 6 + 1);
  // The b's A runs counter-clockwise from 180 to 360 degrees, below the centre, and its AR
  // clockwise from 180 to 0, above it. Both start at (0,3) and end at (6,3), so making one closed
  // run of them means walking one of them backwards.
  const fontfile::GlyphDef* b = glyph(r.value(), 'b');
  ASSERT_TRUE(b);
  EXPECT_EQ(lines_of(*b).size(), 2u);  // the stem, and the two half circles as one closed run
  const fontfile::GlyphDef* o = glyph(r.value(), 'o');
  ASSERT_TRUE(o);
  ASSERT_EQ(lines_of(*o).size(), 1u);
  // An arc from 0 to 360 degrees starts and ends at the same point; it must come out as a full
  // circle and not as an empty arc.
  EXPECT_EQ(lines_of(*o)[0].front(), lines_of(*o)[0].back());
  // The header "[]]" holds a closing bracket as its character, so the name may not end at the
  // first bracket met.
  const fontfile::GlyphDef* bracket = glyph(r.value(), ']');
  ASSERT_TRUE(bracket);
  const auto pl = lines_of(*bracket);
  // PL is left open, while PLC adds the segment back to its first vertex: two half circles over
  // the chord from (3,3) to (5,3) make one closed circle.
  ASSERT_EQ(pl.size(), 2u);
  EXPECT_EQ(pl[0], (fontfile::Polyline{{0, 0}, {0, 9}, {2, 9}}));
  EXPECT_EQ(pl[1].front(), pl[1].back());  // closed
  EXPECT_EQ(glyph(r.value(), ' ')->width, 4);
  // A wrong entity count only leaves a note, since the entities present can still be read.
  EXPECT_NE(notes(r.value()).find("the header counts 5 entities, the glyph has 1"),
            std::string::npos)
      << notes(r.value());
}

// In UTF-8 é is the two bytes 0xc3 0xa9, which ISO 8859-1 would read as two characters, while a
// header names just one. The name is then read as UTF-8, and the glyph lands at 0xe9 with a note
// on the mismatch.
TEST(CxfImport, BytesThatDoNotFollowTheDeclaredEncodingAreReadAsUtf8) {
  const std::string cxf =
      "# Format: QCad II Font\n# Encoding: ISO8859-1\n\n[H] 1\nL 0,0,0,9\n\n[é] 1\nL 0,0,4,4\n\n";
  const auto r = formats::import_cad(cxf, CadFormat::Cxf, at_cap(9));
  ASSERT_TRUE(r.ok()) << r.error().text();
  EXPECT_TRUE(glyph(r.value(), 0xe9));
  EXPECT_NE(notes(r.value()).find("line 7: [é] is not one character of ISO8859-1 as declared"),
            std::string::npos)
      << notes(r.value());
}

// The CXF counterpart of the untidy LFF lines: the H keeps its good stem, and the note quotes the
// entity that was dropped.
TEST(CxfImport, EntitiesThatCannotBeReadAreLeftOutSayingWhereAndWhat) {
  const Untidy cases[] = {
      {"an unknown entity", "Q 0,0", "line 5: \"Q 0,0\": it is no entity (L, A, AR, PL or PLC)"},
      {"a line of two numbers", "L 5,5", "line 5: \"L 5,5\": L takes 4 numbers, not 2"},
      {"an arc of zero radius", "A 0,0,0,0,90", "line 5: \"A 0,0,0,0,90\": an arc of zero radius"},
      {"a polyline vertex", "PL 0,0,0;1", "line 5: \"PL 0,0,0;1\": vertex \"1\" does not parse"},
      {"a polyline of none", "PL ;", "a polyline of no vertex"},
      {"a number", "L 0,0,0,x", "\"x\" is not a number"},
  };
  for (const Untidy& c : cases) {
    const std::string cxf =
        std::string("# Format: QCad II Font\n\n[H] 2\nL 0,0,0,9\n") + c.glyphs + "\n\n";
    const auto r = formats::import_cad(cxf, CadFormat::Cxf, at_cap(9));
    ASSERT_TRUE(r.ok()) << c.what << ": " << r.error().text();
    const fontfile::GlyphDef* h = glyph(r.value(), 'H');
    ASSERT_TRUE(h) << c.what;
    EXPECT_EQ(lines_of(*h), (std::vector<fontfile::Polyline>{{{0, 0}, {0, 9}}})) << c.what;
    EXPECT_NE(notes(r.value()).find(std::string(c.said)), std::string::npos) << c.what << ":\n"
                                                                             << notes(r.value());
    EXPECT_NE(notes(r.value()).find("; the line is skipped"), std::string::npos) << c.what;
  }
}

// A count that is merely wrong is noted, as for š above, but one that is no number makes the
// header unreadable and fails the import.
TEST(CxfImport, AHeaderThatCannotBeReadIsRefusedSayingWhere) {
  const Bad cases[] = {
      {"a count that is no number", "[H] x\nL 0,0,0,9\n\n", "the entity count \"x\""},
  };
  for (const Bad& c : cases) {
    const auto r = formats::import_cad(std::string("# Format: QCad II Font\n\n") + c.glyphs,
                                       CadFormat::Cxf, at_cap(9));
    ASSERT_FALSE(r.ok()) << c.what;
    EXPECT_NE(r.error().text().find(c.said), std::string::npos)
        << c.what << ": " << r.error().text();
  }
}

// ---- LibreCAD's fonts ---------------------------------------------------------------------

using fixture::Lines;

// The largest distance from a point of `from` to the nearest line of `to`.
double one_way(const Lines& from, const Lines& to) {
  // Samples lie about a tenth of a grid unit apart. The measure has a direction: a line of `from`
  // with no counterpart in `to` shows, but an extra line in `to` does not, so callers take it both
  // ways.
  return fixture::one_way(from, to, 0.1);
}

// A font's file name without ".lff", the encoding under the name find_encoding() takes, and the
// cap to import it at.
struct RealFont {
  const char* name;
  const char* encoding;
  int cap;  // 0: auto
};

// The code page that fits each font's script, and --cap auto where its glyphs reach beyond the
// grid at the default.
const RealFont kRealFonts[] = {
    {"OpenGostTypeA-Regular", "latin1", 21},
    {"OpenGostTypeB-Regular", "cp1251", 21},
    {"amiri-regular", "cp1256", 0},
    {"azomix", "latin1", 21},
    {"azomix_i", "latin1", 21},
    {"cursive", "latin1", 21},
    {"cyrillic_ii", "cp1251", 21},
    {"gothgbt", "latin1", 21},
    {"gothgrt", "latin1", 21},
    {"gothitt", "latin1", 21},
    {"greek_ol", "iso-8859-7", 21},
    {"greekc", "iso-8859-7", 21},
    {"greekcs", "iso-8859-7", 21},
    {"greekp", "iso-8859-7", 21},
    {"greeks", "iso-8859-7", 21},
    {"iso", "latin1", 21},
    {"iso3098", "latin1", 21},
    {"iso3098_i", "latin1", 21},
    {"italicc", "latin1", 21},
    {"italiccs", "latin1", 21},
    {"italict", "latin1", 21},
    {"kochigothic", "latin1", 21},
    {"kochimincho", "latin1", 21},
    {"kst32b", "koi8-r", 21},
    {"lc_opengost-ar", "cp1251", 21},
    {"lc_opengost-br", "cp1251", 21},
    {"romanc", "latin1", 21},
    {"romancs", "latin1", 21},
    {"romand", "latin1", 21},
    {"romanp", "latin1", 21},
    {"romans", "latin1", 21},
    {"romansi", "latin1", 21},
    {"romant", "latin1", 21},
    {"scriptc", "latin1", 21},
    {"scripts", "latin1", 21},
    {"simplex", "latin1", 21},
    {"standard", "latin1", 21},
    {"syastro", "latin1", 0},
    {"symap", "latin1", 0},
    {"symath", "latin1", 0},
    {"symbol", "latin1", 0},
    {"symbol_misc1", "latin1", 0},
    {"symbol_misc2", "latin1", 0},
    {"symeteo", "latin1", 0},
    {"symusic", "latin1", 0},
    {"unicode", "iso-8859-5", 21},
};

constexpr const char* kLibreCadFonts = "/usr/share/librecad/fonts";

// Reads each font twice, once as imported strokes and once as source geometry, brings the source
// to the grid's scale and measures how far the two drawings lie apart. The distances of all glyphs
// are pooled, so the median speaks for the whole set and the maximum for the single worst glyph.
TEST(LibreCadFonts, EveryOneImportsWithinTheGridsRoundingOfItsSource) {
  // Only an absent folder skips the test; a listed font missing from an existing folder fails it.
  if (!std::filesystem::exists(kLibreCadFonts)) GTEST_SKIP() << "librecad-data is not installed";
  size_t fonts = 0;
  std::vector<double> worst;
  std::string report;
  for (const RealFont& f : kRealFonts) {
    const std::string path = std::string(kLibreCadFonts) + "/" + f.name + ".lff";
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in) << path;
    std::stringstream text;
    text << in.rdbuf();
    formats::CadImportOptions o = at_cap(f.cap, formats::find_encoding(f.encoding).value());
    const auto r = formats::import_cad(text.str(), CadFormat::Lff, o);
    ASSERT_TRUE(r.ok()) << f.name << ": " << r.error().text();
    ++fonts;
    const auto source = formats::cad_source(text.str(), CadFormat::Lff, o);
    ASSERT_TRUE(source.ok());
    // The cap comes from the result and not from the table, because it is 0 there for the
    // automatic fonts. A source with capitals 9 units tall imported at cap 21 gives 21 / 9, about
    // 2.33 grid units to a unit.
    const double scale = r.value().cap / source.value().cap_height;
    for (const formats::SourceGlyph& sg : source.value().glyphs) {
      const fontfile::GlyphDef* g = glyph(r.value(), sg.code);
      ASSERT_TRUE(g) << f.name << " " << sg.label;
      Lines src, lines;
      for (const auto& sp : sg.subpaths) {
        // A subpath without segments draws nothing, and as a lone point it would be measured
        // against lines that have no reason to pass near it.
        if (sp.segments.empty()) continue;
        formats::SourceSubpath grid{{sp.start.x * scale, sp.start.y * scale}, {}};
        // Scaling comes before flattening, so that the 0.005 below counts in grid units whatever
        // units the font was drawn in.
        for (const auto& s : sp.segments) grid.segments.push_back(s.scaled(scale));
        src.push_back(formats::flatten(grid, 0.005));
      }
      for (const auto& line : lines_of(*g)) {
        lines.emplace_back();
        for (const auto& p : line) lines.back().push_back({double(p.x), double(p.y)});
      }
      // An empty drawing has to be caught before measuring: one_way() to no lines is infinite, and
      // from no lines it is 0. A glyph blank on both sides, such as a space, is fine; blank on one
      // side only is a failure.
      if (src.empty() || lines.empty()) {
        EXPECT_EQ(src.empty(), lines.empty()) << f.name << " " << sg.label;
        continue;
      }
      // The larger of the two directions counts, so both a lost stroke and an invented one raise
      // the figure.
      const double h = std::max(one_way(src, lines), one_way(lines, src));
      worst.push_back(h);
      if (h > 0.8)
        report += std::string(" ") + f.name + " " + sg.label + ": " + std::to_string(h) + ";";
    }
  }
  // The table has 46 entries, so dropping one fails here and cannot quietly shrink the sample.
  EXPECT_EQ(fonts, 46u);
  std::sort(worst.begin(), worst.end());
  const double median = worst[worst.size() / 2];
  // The nearest-rank percentile: with 150 glyphs, 0.99 * 150 is 148.5, rounded up to rank 149,
  // which is index 148.
  const double p99 =
      worst[static_cast<size_t>(std::ceil(0.99 * static_cast<double>(worst.size()))) - 1];
  std::printf("%zu glyphs of %zu fonts: median %.3f, 99th percentile %.3f, worst %.3f grid units\n",
              worst.size(), fonts, median, p99, worst.back());
  // Half a grid cell's diagonal is as close as grid points can come to a line between them.
  EXPECT_LE(median, 0.45);
  // The square root of 0.5 is about 0.7071, so no glyph may lie more than about 0.7081 grid units
  // from its source.
  EXPECT_LE(worst.back(), std::sqrt(0.5) + 0.001) << report;
}

}  // namespace
