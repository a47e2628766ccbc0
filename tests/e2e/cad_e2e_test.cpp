// LFF and CXF fonts from the built strokefont: export and import give a font back glyph for
// glyph, refusals write nothing, and LibreCAD's fonts import with their scripts' code pages.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fontfile/lines.h"
#include "fontfile/load.h"
#include "fontfile/utf8.h"
#include "support/commands.h"
#include "support/fixture.h"
#include "support/run.h"

namespace {

using fixture::strokefont;
using fixture::temp_text;

// Runs the strokefont command on small fonts written to the temporary folder and judges it by its
// exit status, its messages and the fonts or files it leaves, reloaded through fontfile. The round
// trip uses this helper to foretell which widths an export gives up: it takes the largest X of the
// polylines and starts at 0, so a glyph without ink gives 0. The import tests then cover refusals,
// skipped lines and fonts found on the machine. The encoding tests mostly start from
// cyrillic_font() or a compiled JSON form and follow the code page through later commands. Output
// names are reused within a test, so checks that nothing was written depend on the order of the
// runs.
int rightmost_ink(const fontfile::Glyph& g) {
  int right = 0;
  for (const auto& line : fontfile::glyph_lines(g.strokes))
    for (const auto& p : line) right = std::max<int>(right, p.x);
  return right;
}

// Both formats go through the same steps: export the sample, check the warning against widths
// worked out here, import the file, then compare the glyphs one by one with the original's.
TEST(CadRoundTrip, ExportThenImportGivesEveryGlyphBack) {
  const fontfile::LoadedFont original = fixture::load_font(SAMPLE_FONT);
  for (const char* kind : {"lff", "cxf"}) {
    const std::string file = fixture::temp_dir() + "/sans." + kind;
    const std::string back = fixture::temp_dir() + "/sans-" + kind + ".skf";
    const fixture::Run e = strokefont({std::string("export-") + kind, SAMPLE_FONT, "-o", file});
    ASSERT_EQ(e.status, 0) << e.err;
    // The widths lost counted, the first few named by their characters.
    std::vector<int> lost;
    // A width counts as lost when it differs from the rightmost ink: a width of 12 with ink up to
    // X 10 is listed, one of 10 is not. The space has no ink to measure, so it is left out of the
    // count.
    for (const auto& g : original.glyphs)
      if (g.code != ' ' && g.width != rightmost_ink(g)) lost.push_back(g.code);
    // The message names six glyphs and counts the rest, so seven is the least that gives "and 1
    // more". This also keeps the unsigned size() - 6 from wrapping and lost[0] and lost[1] within
    // range.
    ASSERT_GT(lost.size(), 6u);
    const std::string said = std::to_string(lost.size()) +
                             " glyphs lose their widths: " + fontfile::character_name(lost[0]) +
                             ", " + fontfile::character_name(lost[1]) + ", ";
    EXPECT_NE(e.err.find(said), std::string::npos) << e.err;
    EXPECT_NE(e.err.find(" and " + std::to_string(lost.size() - 6) + " more\n"), std::string::npos)
        << e.err;
    // The import gets the original's own cap height, so that both fonts share one scale and their
    // polylines can be compared point for point.
    const fixture::Run i = strokefont({std::string("import-") + kind, file, "-o", back, "--cap",
                                       std::to_string(original.header.org_to_cap)});
    ASSERT_EQ(i.status, 0) << kind << ": " << i.err;
    const fontfile::LoadedFont again = fixture::load_font(back);
    std::vector<const fontfile::Glyph*> kept;
    // Codes below 0x20, 0x7f and 0x80 to 0x9f are control codes with no character to export, so
    // they are not expected back: 0x9f is dropped, 0xa0 is kept. The pointers refer into
    // original.glyphs, which must stay unchanged while they are used.
    for (const auto& g : original.glyphs)
      if (g.code >= 0x20 && g.code != 0x7f && !(g.code >= 0x80 && g.code < 0xa0))
        kept.push_back(&g);
    // Fatal on a mismatch, since the loop below indexes again.glyphs by positions in kept.
    ASSERT_EQ(again.glyphs.size(), kept.size()) << kind;
    for (size_t k = 0; k < kept.size(); ++k) {
      const fontfile::Glyph& a = *kept[k];
      const fontfile::Glyph& b = again.glyphs[k];
      // The glyphs are paired by position, so the import must also keep their order; once the
      // codes differ, comparing the strokes would mean nothing.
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

// Both glyphs have width 1 and ink up to X 1, so no width is lost and the only complaint left is
// the one about 0x7f.
TEST(CadExport, CodesWithoutACharacterAreNamedAsLeftOutOfTheFormsFont) {
  const std::string json = temp_text("del.json", R"({"text": "T", "glyphs": [
      {"code": "A", "width": 1, "strokes": "M0,0 L1,1"},
      {"code": "0x7f", "width": 1, "strokes": "M0,0 L1,1"}]})");
  const std::string font = fixture::temp_dir() + "/del.skf";
  ASSERT_EQ(strokefont({"compile", json, "-o", font}).status, 0);
  for (const char* kind : {"lff", "cxf"}) {
    const fixture::Run r = strokefont(
        {std::string("export-") + kind, font, "-o", fixture::temp_dir() + "/del." + kind});
    // Leaving out a code is a warning, not a failure, so the status stays 0.
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string form = kind[0] == 'l' ? "an LFF font" : "a CXF font";
    EXPECT_NE(r.err.find("have no character in " + form + "; left out: 0x7f\n"), std::string::npos)
        << r.err;
    EXPECT_EQ(r.err.find("lose"), std::string::npos) << r.err;  // each advance its ink
  }
}

TEST(CadImport, AFileOfAnotherKindOrThatCannotBeReadWritesNothing) {
  struct Case {
    const char* sub;
    std::string text;
    const char* said;
  };
  // The first three hand a command another format's text, and the LFF one is recognised without a
  // Format line. The last three are of the right kind but have a bad glyph header, a bad entity
  // count, or nothing left to draw.
  const Case cases[] = {
      {"import-lff", R"({"glyphs": []})", "is a JSON file, not an LFF font"},
      {"import-lff", "# Format: QCad II Font\n\n[A] 1\nL 0,0,1,1\n\n",
       "is a CXF font, not an LFF font; 'strokefont import-cxf' reads it"},
      {"import-cxf", "[0041] A\n0,0;1,9\n\n", "is an LFF font, not a CXF font"},
      {"import-lff", "# Format: LibreCAD Font 1\n\n[00zz] A\n0,0;1,9\n\n",
       "line 3: glyph header \"[00zz] A\" does not parse"},
      {"import-cxf", "# Format: QCad II Font\n\n[A] x\nL 0,0,1,9\n\n", "the entity count \"x\""},
      {"import-cxf", "# Format: QCad II Font\n\n[A] 1\nA 0,0,0,0,90\n\n",
       "no glyph reaches above the base line"},  // its one line skipped, nothing is left
  };
  for (const Case& c : cases) {
    // Character 7 is the first after "import-", 'l' or 'c'. The extension thus always agrees with
    // the command, and only the content is at odds with it.
    const std::string in =
        temp_text(std::string("bad.") + (c.sub[7] == 'l' ? "lff" : "cxf"), c.text);
    const std::string out = fixture::temp_dir() + "/bad.skf";
    // The cases share one output name; without this, a file written by one case would fail the
    // ones after it.
    std::filesystem::remove(out);
    const fixture::Run r = strokefont({c.sub, in, "-o", out});
    EXPECT_EQ(r.status, 1) << c.said;
    EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(in), std::string::npos) << r.err;
    EXPECT_FALSE(fixture::file_exists(out)) << c.said;
  }
}

// An unreadable line inside a glyph costs that line alone: the import succeeds, and the glyph
// keeps its other lines.
TEST(CadImport, UntidyLinesAreReadPastWithAWarningNamingTheLineAndItsText) {
  struct Case {
    const char* sub;
    const char* text;
    std::vector<const char*> said;
  };
  const Case cases[] = {
      {"import-lff",
       "[0041] A\n0,0;3,9;6,0\nthis is junk\n\n[0042] B\n0,x\n0,0;0,9\n\n",
       {": line 3: \"this is junk\": vertex \"this is junk\" does not parse",
        ": line 6: \"0,x\": vertex \"0,x\" does not parse: \"x\" is not a number; the line is "
        "skipped"}},
      {"import-cxf",
       "# Format: QCad II Font\n\n[A] 2\nL 5,5\nL 0,0,4,9\n\n[B] 1\nL 0,0,0,9\n\n",
       {": line 4: \"L 5,5\": L takes 4 numbers, not 2; the line is skipped"}},
  };
  for (const Case& c : cases) {
    const std::string in =
        temp_text(std::string("untidy.") + (c.sub[7] == 'l' ? "lff" : "cxf"), c.text);
    const std::string out = fixture::temp_dir() + "/untidy.skf";
    const fixture::Run r = strokefont({c.sub, in, "-o", out, "--cap", "9"});
    ASSERT_EQ(r.status, 0) << r.err;
    // Each expected text starts with ": line", so joining it to the path also requires the file's
    // name right before the line number.
    for (const char* said : c.said)
      EXPECT_NE(r.err.find(in + said), std::string::npos) << said << "\n" << r.err;
    const fontfile::LoadedFont font = fixture::load_font(out);
    // Each glyph has one good line, so exactly one polyline must remain: none would mean the glyph
    // was lost with its bad line, two that the bad line was drawn.
    for (const int code : {'A', 'B'}) {
      ASSERT_TRUE(font.glyph(code)) << c.sub << " " << code;
      EXPECT_EQ(fontfile::glyph_lines(font.glyph(code)->strokes).size(), 1u)
          << c.sub << " " << code;
    }
  }
}

// The file has two glyphs and the import adds a third. KOI8-R has 95 printable ASCII characters
// and 128 above them, 223 together; less the 3 imported, 220 are missing.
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

// Three runs on one input and output: a plain import refuses and names the largest cap that fits,
// --skip-unfit leaves glyphs out and ends with status 2, and --cap auto picks that same 18. The
// refusal must come first, because its check that no file exists would fail after a run that
// writes one.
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

// ---- a font remembers its encoding --------------------------------------------------------

namespace {

// Imports A, Ж and ж under cp1251 and returns the font's path. The check is EXPECT because gtest's
// fatal ASSERT needs a function returning void, so after a failure the caller still gets the path.
// Each call writes the same cyr.skf anew.
std::string cyrillic_font() {
  const std::string in = temp_text(
      "cyr.lff",
      "# Format: LibreCAD Font 1\n# Name: Cyr\n\n[0041] A\n0,0;3,9;6,0\n\n[0416] Ж\n0,0;6,9\n"
      "0,9;6,0\n\n[0436] ж\n0,0;4,6\n\n");
  const std::string out = fixture::temp_dir() + "/cyr.skf";
  const fixture::Run r = strokefont({"import-lff", in, "-o", out, "--encoding", "cp1251"});
  EXPECT_EQ(r.status, 0) << r.err;
  return out;
}

TEST(FontEncoding, AnImportWritesItsEncodingAndEverySubcommandUsesIt) {
  const std::string font = cyrillic_font();
  // The leading newline makes sure the encoding stands at the start of a line of its own, after
  // other text.
  EXPECT_NE(fixture::load_font(font).text_bytes().find("\nEncoding: cp1251"), std::string::npos);
  // Without --encoding the font's own is used: Ж is drawn, nothing said.
  const fixture::Run shown = strokefont({"show", font, "ЖжA"});
  EXPECT_EQ(shown.status, 0) << shown.err;
  EXPECT_EQ(shown.err, "");
  const std::string svg = fixture::temp_dir() + "/cyr.svg";
  ASSERT_EQ(strokefont({"export-svg", font, "-o", svg}).status, 0);
  // Ж is 0xC6 in cp1251, and in Latin-1 that code is Æ, so finding Ж shows that the export read
  // the font's own encoding.
  EXPECT_NE(fixture::read_file(svg).find("unicode=\"Ж\""), std::string::npos);
  // An --encoding that differs is used, and said once.
  const fixture::Run other = strokefont({"show", font, "A", "--encoding", "latin1"});
  EXPECT_EQ(other.status, 0) << other.err;
  EXPECT_NE(other.err.find("note: the font says Encoding: cp1251; --encoding latin1 is used"),
            std::string::npos)
      << other.err;
  // The same code page by another name is no difference.
  const fixture::Run same = strokefont({"show", font, "Ж", "--encoding", "windows-1251"});
  EXPECT_EQ(same.err, "");
}

TEST(FontEncoding, AFallbackFontIsReadInItsOwnCodePage) {
  const std::string cyr = cyrillic_font();
  const fixture::Run r = strokefont({"show", SAMPLE_FONT, "AЖ", "--fallback", cyr});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");  // Ж found in the fallback's cp1251, not missed as Latin-1 would
  // The same text without the fallback does miss Ж, which shows that the silence above is the
  // fallback's doing.
  const fixture::Run latin = strokefont({"show", SAMPLE_FONT, "AЖ"});
  EXPECT_NE(latin.err.find("U+0416"), std::string::npos) << latin.err;
}

TEST(FontEncoding, TheJsonFormCarriesItAsAFieldAndCompilesBackToTheSameBytes) {
  const std::string font = cyrillic_font();
  const std::string json = fixture::temp_dir() + "/cyr.json";
  ASSERT_EQ(strokefont({"export", font, "-o", json}).status, 0);
  const std::string form = fixture::read_file(json);
  EXPECT_NE(form.find("\"encoding\": \"cp1251\""), std::string::npos) << form;
  const std::string back = fixture::temp_dir() + "/cyr-back.skf";
  ASSERT_EQ(strokefont({"compile", json, "-o", back}).status, 0);
  EXPECT_EQ(fixture::read_file(back), fixture::read_file(font));

  struct Case {
    const char* text;  // the form's "text" field, left out when null
    const char* encoding;
    int status;
    const char* said;  // in the error, or the compiled font's whole text
  };
  // The first three compile, and the field becomes the text's last line, with a newline before it
  // only when there is text. The last two are refused: utf-8 is known but is not a page of 256
  // codes, and the misspelt kio8-r gets a suggestion.
  const Case cases[] = {
      {"T", "koi8-r", 0, "T\nEncoding: koi8-r"},
      {nullptr, "cp1251", 0, "Encoding: cp1251"},  // the line alone, no empty line before it
      {"", "cp1251", 0, "Encoding: cp1251"},
      {"T", "utf-8", 1, "\"utf-8\" (UTF-8) is no code page of 256 codes"},
      {"T", "kio8-r", 1, "the closest are koi8-r"},
  };
  for (const Case& c : cases) {
    const std::string text = c.text ? std::string(R"("text": ")") + c.text + "\", " : "";
    const std::string in = temp_text(
        "enc.json", "{" + text + R"("encoding": ")" + c.encoding +
                        R"(", "glyphs": [{"code": "A", "width": 5, "strokes": "M0,0 L1,1"}]})");
    const std::string out = fixture::temp_dir() + "/enc.skf";
    const fixture::Run r = strokefont({"compile", in, "-o", out});
    EXPECT_EQ(r.status, c.status) << c.encoding << ": " << r.err;
    if (c.status)
      EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
    else
      EXPECT_EQ(fixture::load_font(out).text_bytes(), c.said) << c.encoding;
  }
  // When the text's line and the field name different code pages, neither wins: the form is
  // refused.
  const std::string clash =
      temp_text("clash.json", R"({"text": "T\nEncoding: cp1251", "encoding": "koi8-r", "glyphs": [
        {"code": "A", "width": 5, "strokes": "M0,0 L1,1"}]})");
  const fixture::Run r = strokefont({"compile", clash, "-o", fixture::temp_dir() + "/c.skf"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("but the text's line says Encoding: cp1251"), std::string::npos) << r.err;
}

// Unlike a bad "encoding" field, a bad line inside the text does not stop compile. It comes to
// light later: check warns of it, and show notes it and goes on with latin1.
TEST(FontEncoding, CheckReportsALineThatNamesNoCodePage) {
  const std::string json = temp_text("bogus.json", R"({"text": "T\nEncoding: bogus-9", "glyphs": [
        {"code": "A", "width": 5, "strokes": "M0,0 L1,1"}]})");
  const std::string font = fixture::temp_dir() + "/bogus.skf";
  ASSERT_EQ(strokefont({"compile", json, "-o", font}).status, 0);
  const fixture::Run r = strokefont({"check", font});
  // The name said once, and what is made of it, with no wording twice.
  EXPECT_NE((r.out + r.err)
                .find("warning: the prefix text's Encoding line: \"bogus-9\" names no code page; "
                      "the closest are "),
            std::string::npos)
      << r.out << r.err;
  // The search restarts one character into the first "names no", so it cannot find that one again;
  // any hit is a second wording of the same complaint.
  EXPECT_EQ((r.out + r.err).find("names no code page", (r.out + r.err).find("names no") + 1),
            std::string::npos)
      << r.out << r.err;
  const fixture::Run shown = strokefont({"show", font, "A"});
  EXPECT_NE(shown.err.find("note: the font's Encoding line: \"bogus-9\" names no code page; the "
                           "closest are "),
            std::string::npos)
      << shown.err;
  EXPECT_NE(shown.err.find("; latin1 is used"), std::string::npos) << shown.err;
}

TEST(FontEncoding, CheckNamesAGlyphByItsCharacterInTheFontsCodePage) {
  struct Case {
    const char* text;  // as JSON writes it
    const char* named;
  };
  // Code 0xe9 is named by whichever character the font's encoding gives it, with Latin-1 when the
  // text names none. The doubled backslash reaches the JSON as \n, which puts Encoding on a line
  // of its own.
  const Case cases[] = {
      {"T", "code '\xc3\xa9' (0xe9): the strokes reach X 0..5, outside the width 2"},  // é
      {"T\\nEncoding: cp1251", "code '\xd0\xb9' (0xe9): the strokes reach"},           // й
      {"T\\nEncoding: cp1252", "code 0x81: the strokes reach"},  // a hole of cp1252: no character
  };
  for (const Case& c : cases) {
    // 0x81 and 0xe9 both draw to X 5 on a width of 2, so check has something to report about each.
    const std::string json = temp_text(
        "named.json", std::string(R"({"text": ")") + c.text +
                          R"(", "glyphs": [{"code": "A", "width": 5, "strokes": "M0,0 L1,1"},
        {"code": "0x81", "width": 2, "strokes": "M0,0 L5,5"},
        {"code": "0xe9", "width": 2, "strokes": "M0,0 L5,5"}]})");
    const std::string font = fixture::temp_dir() + "/named.skf";
    ASSERT_EQ(strokefont({"compile", json, "-o", font}).status, 0) << c.text;
    const fixture::Run r = strokefont({"check", font});
    EXPECT_NE(r.out.find(c.named), std::string::npos) << c.text << ":\n" << r.out;
  }
}

// In cp1252 “ is 0x93 and € is 0x80, in the range Latin-1 gives to control codes, so an export
// that read the font as Latin-1 would lose both.
TEST(FontEncoding, AnSvgImportInCp1252KeepsItsQuotesOnTheWayOut) {
  const std::string svg =
      temp_text("q.svg", R"(<svg xmlns="http://www.w3.org/2000/svg"><defs><font horiz-adv-x="500">
      <font-face units-per-em="1000" cap-height="700"/>
      <glyph unicode="H" d="M0 0 L0 700 M400 0 L400 700"/>
      <glyph unicode="“" d="M100 600 L120 700"/><glyph unicode="€" d="M0 300 L400 300"/>
      </font></defs></svg>)");
  const std::string font = fixture::temp_dir() + "/q.skf";
  ASSERT_EQ(strokefont({"import-svg", svg, "-o", font, "--encoding", "cp1252"}).status, 0);
  const std::string out = fixture::temp_dir() + "/q-out.svg";
  // No --encoding is given here: the export has to learn cp1252 from the font itself.
  const fixture::Run r = strokefont({"export-svg", font, "-o", out});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string back = fixture::read_file(out);
  EXPECT_NE(back.find("unicode=\"“\""), std::string::npos) << back;
  EXPECT_NE(back.find("unicode=\"€\""), std::string::npos) << back;
}

}  // namespace
