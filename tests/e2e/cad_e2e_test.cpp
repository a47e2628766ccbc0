// LFF and CXF fonts from the built strokefont: export and import give a font back glyph for
// glyph, refusals write nothing, and LibreCAD's fonts import with their scripts' code pages.
#include <gtest/gtest.h>

#include <filesystem>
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

int rightmost_ink(const fontfile::Glyph& g) {
  int right = 0;
  for (const auto& line : fontfile::glyph_lines(g.strokes))
    for (const auto& p : line) right = std::max<int>(right, p.x);
  return right;
}

TEST(CadRoundTrip, ExportThenImportGivesEveryGlyphBack) {
  const fontfile::LoadedFont original = fixture::load_font(SAMPLE_FONT);
  for (const char* kind : {"lff", "cxf"}) {
    const std::string file = fixture::temp_dir() + "/sans." + kind;
    const std::string back = fixture::temp_dir() + "/sans-" + kind + ".skf";
    const fixture::Run e = strokefont({std::string("export-") + kind, SAMPLE_FONT, "-o", file});
    ASSERT_EQ(e.status, 0) << e.err;
    EXPECT_NE(e.err.find("widths are not theirs and are lost"), std::string::npos) << e.err;
    const fixture::Run i = strokefont({std::string("import-") + kind, file, "-o", back, "--cap",
                                       std::to_string(original.header.org_to_cap)});
    ASSERT_EQ(i.status, 0) << kind << ": " << i.err;
    const fontfile::LoadedFont again = fixture::load_font(back);
    std::vector<const fontfile::Glyph*> kept;
    for (const auto& g : original.glyphs)
      if (g.code >= 0x20 && g.code != 0x7f && !(g.code >= 0x80 && g.code < 0xa0))
        kept.push_back(&g);
    ASSERT_EQ(again.glyphs.size(), kept.size()) << kind;
    for (size_t k = 0; k < kept.size(); ++k) {
      const fontfile::Glyph& a = *kept[k];
      const fontfile::Glyph& b = again.glyphs[k];
      ASSERT_EQ(a.code, b.code) << kind;
      EXPECT_EQ(fontfile::glyph_lines(a.strokes), fontfile::glyph_lines(b.strokes))
          << kind << " code " << a.code;
      // An advance comes back where it is the glyph's rightmost ink, and the space's always.
      if (a.code == ' ' || a.width == rightmost_ink(a)) {
        EXPECT_EQ(a.width, b.width) << a.code;
      }
    }
  }
}

TEST(CadImport, AFileOfAnotherKindOrThatCannotBeReadWritesNothing) {
  struct Case {
    const char* sub;
    std::string text;
    const char* said;
  };
  const Case cases[] = {
      {"import-lff", R"({"glyphs": []})", "is a JSON file, not an LFF font"},
      {"import-lff", "# Format: QCad II Font\n\n[A] 1\nL 0,0,1,1\n\n",
       "is a CXF font, not an LFF font; 'strokefont import-cxf' reads it"},
      {"import-cxf", "[0041] A\n0,0;1,9\n\n", "is an LFF font, not a CXF font"},
      {"import-lff", "[0041] A\n0,0;1,q\n\n", "line 2: vertex \"1,q\" does not parse"},
      {"import-cxf", "# Format: QCad II Font\n\n[A] 1\nA 0,0,0,0,90\n\n", "arc of zero radius"},
  };
  for (const Case& c : cases) {
    const std::string in =
        temp_text(std::string("bad.") + (c.sub[7] == 'l' ? "lff" : "cxf"), c.text);
    const std::string out = fixture::temp_dir() + "/bad.skf";
    std::filesystem::remove(out);
    const fixture::Run r = strokefont({c.sub, in, "-o", out});
    EXPECT_EQ(r.status, 1) << c.said;
    EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(in), std::string::npos) << r.err;
    EXPECT_FALSE(fixture::file_exists(out)) << c.said;
  }
}

TEST(CadImport, TheSummaryCountsWhatTheCodePageHasAndTheFileLacks) {
  const std::string in = temp_text(
      "few.lff", "# Format: LibreCAD Font 1\n\n[0041] A\n0,0;3,9;6,0\n\n[0416] Ж\n0,0;6,9\n\n");
  const std::string out = fixture::temp_dir() + "/few.skf";
  const fixture::Run r = strokefont({"import-lff", in, "-o", out, "--encoding", "koi8-r"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("imported 3 glyphs, skipped 0; 220 characters of koi8-r not in the file"),
            std::string::npos)
      << r.err;
  const fontfile::LoadedFont f = fixture::load_font(out);
  EXPECT_TRUE(f.glyph(0xf6));  // Ж in KOI8-R
}

constexpr const char* kLibreCadFonts = "/usr/share/librecad/fonts";

TEST(LibreCadFonts, ASymbolFontTooTallForTheGridSaysSoAndImportsWhatFits) {
  if (!std::filesystem::exists(kLibreCadFonts)) GTEST_SKIP() << "librecad-data is not installed";
  const std::string in = std::string(kLibreCadFonts) + "/symath.lff";
  const std::string out = fixture::temp_dir() + "/symath.skf";
  const fixture::Run refused = strokefont({"import-lff", in, "-o", out});
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find("the largest --cap that fits is 18"), std::string::npos)
      << refused.err;
  EXPECT_FALSE(fixture::file_exists(out));
  const fixture::Run skipped = strokefont({"import-lff", in, "-o", out, "--skip-unfit"});
  EXPECT_EQ(skipped.status, 2) << skipped.err;
  EXPECT_NE(skipped.err.find("left out as not fitting the grid: glyph U+0077 (w)"),
            std::string::npos)
      << skipped.err;
  const fixture::Run fitted = strokefont({"import-lff", in, "-o", out, "--cap", "auto"});
  EXPECT_EQ(fitted.status, 0) << fitted.err;
  EXPECT_NE(fitted.err.find("at --cap 18"), std::string::npos) << fitted.err;
}

}  // namespace
