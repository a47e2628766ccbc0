// The one mapping between codes and characters, and text set through it.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

#include "draw/layout.h"
#include "fontfile/load.h"
#include "fontfile/writer.h"
#include "formats/encoding.h"
#include "formats/text.h"

namespace {

using formats::Encoding;

// Checks how single-byte codes and Unicode characters map onto each other, how encodings are found
// by name, and how text layout uses both. A name lookup yields an Encoding, which the conversion
// and layout calls then take. The layout tests need no font file: they write glyph definitions to
// bytes and load these back, keeping the bytes alive beside the loaded font.
struct CodeChar {
  Encoding encoding;
  int code;
  // Empty where the code page leaves the code without a character, as Cp1252 does with 0x81.
  std::optional<char32_t> cp;
};

TEST(Encoding, CodesStandForTheCharactersOfTheirCodePage) {
  // The same code is tried in several pages where they differ: 0x80 is U+0080 in Latin1 but the
  // euro sign in Cp1252, and é is 0xe9 in both of these but 0x82 in Cp437.
  const CodeChar cases[] = {
      {Encoding::Latin1, 0x41, U'A'},          {Encoding::Latin1, 0xe9, U'é'},
      {Encoding::Latin1, 0x0a, U'\n'},         {Encoding::Latin1, 0x80, char32_t{0x80}},
      {Encoding::Cp1252, 0x80, U'€'},          {Encoding::Cp1252, 0x93, U'“'},
      {Encoding::Cp1252, 0x97, U'—'},          {Encoding::Cp1252, 0x9f, U'Ÿ'},
      {Encoding::Cp1252, 0xe9, U'é'},          {Encoding::Cp1252, 0x81, std::nullopt},
      {Encoding::Cp437, 0xc9, U'╔'},           {Encoding::Cp437, 0x82, U'é'},
      {Encoding::Cp437, 0x01, U'☺'},           {Encoding::Cp437, 0x7f, U'⌂'},
      {Encoding::Cp437, 0xff, char32_t{0xa0}}, {Encoding::Cp437, 0x00, std::nullopt},
      {Encoding::Cp437, 0x41, U'A'},
  };
  for (const CodeChar& c : cases) {
    SCOPED_TRACE(std::string(formats::encoding_name(c.encoding)) + " code " +
                 std::to_string(c.code));
    // Both sides are optionals, so a character where none is expected fails just as a wrong one
    // does.
    EXPECT_EQ(formats::code_to_char(c.code, c.encoding), c.cp);
  }
}

// Code pages read from the system's iconv, by the names users give them.
TEST(Encoding, AnySingleByteCodePageOfTheSystemMapsItsCodes) {
  struct Case {
    const char* name;
    int code;
    char32_t cp;
  };
  // The spellings vary in case, hyphens and underscores on purpose. The letters that look like a
  // Latin A are Cyrillic U+0410 or Greek U+0391; typed as an ASCII A they would fail, since that
  // letter is code 0x41 in these pages.
  const Case cases[] = {
      {"koi8-r", 0xe1, U'А'},     {"KOI8-U", 0xa4, U'є'},      {"cp1251", 0xc0, U'А'},
      {"iso-8859-2", 0xb9, U'š'}, {"ISO8859_9", 0xf0, U'ğ'},   {"iso88597", 0xc1, U'Α'},
      {"mac-roman", 0x8e, U'é'},  {"MACINTOSH", 0xdb, U'€'},   {"cp866", 0x80, U'А'},
      {"cp850", 0xd5, U'ı'},      {"iso-8859-15", 0xa4, U'€'}, {"cp1254", 0xf0, U'ğ'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const formats::Result<Encoding> e = formats::find_encoding(c.name);
    // Stops the whole test, not just this case, because the lines below need a value.
    ASSERT_TRUE(e.ok()) << e.error().message;
    EXPECT_EQ(formats::code_to_char(c.code, e.value()), c.cp);
    EXPECT_EQ(formats::char_to_code(c.cp, e.value()), c.code);
    // Whatever the upper half holds, the ASCII letters have to stay at their own codes.
    EXPECT_EQ(formats::code_to_char('A', e.value()), U'A');
  }
}

TEST(Encoding, NamesOfOneSetAreOneEncoding) {
  const auto named = [](const char* n) { return formats::find_encoding(n).value(); };
  EXPECT_EQ(named("mac-roman"), named("MACINTOSH"));
  EXPECT_EQ(named("iso88592"), named("ISO-8859-2"));
  EXPECT_EQ(named("latin2"), named("iso_8859-2"));
  // Neighbouring sets must differ, or the equalities above would also pass with a lookup that
  // gives one answer for everything.
  EXPECT_NE(named("iso-8859-2"), named("iso-8859-3"));
  // The three of before keep their names and their tables, whatever they are called by.
  EXPECT_EQ(named("ISO-8859-1"), Encoding::Latin1);
  EXPECT_EQ(named("windows-1252"), Encoding::Cp1252);
  EXPECT_EQ(named("IBM437"), Encoding::Cp437);
  // Compares the characters of the two C strings, not their addresses; the name that comes back is
  // the lower-case one, however the encoding was asked for.
  EXPECT_STREQ(formats::encoding_name(named("LATIN1")), "latin1");
  EXPECT_STREQ(formats::encoding_name(Encoding::Cp437), "cp437");
}

TEST(Encoding, ANameOfNoSingleByteSetIsRefusedWithTheNearest) {
  struct Case {
    const char* name;
    // A part of the message, not the whole of it, so the wording around it may change.
    const char* said;
  };
  // One case for each ground of refusal: codes of more than one byte, ASCII characters at other
  // codes, a misspelt name with its nearest match, and an empty name, for which no suggestion is
  // checked.
  const Case cases[] = {
      {"utf-8", "is no code page of 256 codes: byte 0xc2 is no character alone"},
      {"UTF-16", "is no code page of 256 codes"},
      {"EBCDIC-US", "letters, digits and space do not stand at their ASCII codes"},
      {"latn1", "names no code page; the closest are latin1"},
      {"koi8r-x", "names no code page; the closest are koi8-r"},
      {"", "names no code page"},
  };
  for (const Case& c : cases) {
    const formats::Result<Encoding> e = formats::find_encoding(c.name);
    ASSERT_FALSE(e.ok()) << c.name;
    EXPECT_NE(e.error().message.find(c.said), std::string::npos) << e.error().message;
  }
}

TEST(Encoding, TheSystemsCodePagesAreListedByName) {
  const std::vector<formats::CodePageNames> pages = formats::code_pages();
  // The first page of that name decides the answer. An empty alias asks only whether the page is
  // listed at all.
  const auto has = [&](const std::string& name, const std::string& alias) {
    for (const formats::CodePageNames& p : pages)
      if (p.name == name)
        return alias.empty() ||
               std::find(p.aliases.begin(), p.aliases.end(), alias) != p.aliases.end();
    return false;
  };
  EXPECT_TRUE(has("latin1", "iso-8859-1"));
  EXPECT_TRUE(has("cp437", "ibm437"));
  EXPECT_TRUE(has("koi8-r", ""));
  EXPECT_TRUE(has("macintosh", "mac-roman"));
  EXPECT_TRUE(has("iso-8859-16", ""));
  EXPECT_FALSE(has("utf-8", ""));
  // A lower bound and no exact count, because the list depends on the iconv of the system the test
  // runs on.
  EXPECT_GT(pages.size(), size_t{60});
}

TEST(Encoding, EveryCharacterOfACodeLeadsBackToThatCode) {
  for (const Encoding e : {Encoding::Latin1, Encoding::Cp1252, Encoding::Cp437})
    for (int code = 0; code <= 0xff; ++code) {
      const auto cp = formats::code_to_char(code, e);
      // Codes without a character have no way back. For the rest the round trip also proves that
      // no two codes of a page share a character, as one of them would then come back as the
      // other.
      if (!cp) continue;
      EXPECT_EQ(formats::char_to_code(*cp, e), code) << formats::encoding_name(e) << " " << code;
    }
  // Control characters are their own codes everywhere, so that a line end stays one.
  EXPECT_EQ(formats::char_to_code(U'\n', Encoding::Cp437), 0x0a);
  EXPECT_EQ(formats::char_to_code(U'€', Encoding::Latin1), std::nullopt);
  // U+0100 is the first character past Latin1; cut down to a byte it would wrongly become code 0.
  EXPECT_EQ(formats::char_to_code(char32_t{0x100}, Encoding::Latin1), std::nullopt);
}

// This is a narrower question than code_to_char answers: Latin1 maps 0x0a to a line end, yet its
// control codes 0x1f and 0x7f count as having no character. In Cp437 0x01 and 0x7f are drawn signs
// and do count.
TEST(Encoding, OnlyCodesWithACharacterOfTheirOwnHaveOne) {
  EXPECT_FALSE(formats::has_character(0x1f, Encoding::Latin1));
  EXPECT_TRUE(formats::has_character(0x20, Encoding::Latin1));
  EXPECT_FALSE(formats::has_character(0x7f, Encoding::Latin1));
  EXPECT_TRUE(formats::has_character(0x80, Encoding::Latin1));
  EXPECT_FALSE(formats::has_character(0x8d, Encoding::Cp1252));
  EXPECT_TRUE(formats::has_character(0x01, Encoding::Cp437));
  EXPECT_TRUE(formats::has_character(0x7f, Encoding::Cp437));
  EXPECT_FALSE(formats::has_character(0x00, Encoding::Cp437));
}

TEST(Encoding, ASingleCharacterIsOneWellFormedUtf8Character) {
  EXPECT_EQ(formats::single_char("é"), U'é');
  EXPECT_EQ(formats::single_char("€"), U'€');
  EXPECT_EQ(formats::single_char("A"), U'A');
  // In turn: nothing, two characters, a lead byte without its continuation, an overlong form of
  // U+0001, the surrogate U+D800, and a good character with another behind it.
  for (const char* not_one : {"", "ab", "\xc3", "\xc0\x81", "\xed\xa0\x80", "é!"})
    EXPECT_EQ(formats::single_char(not_one), std::nullopt) << not_one;
  EXPECT_EQ(formats::utf8_of(U'╔'), "╔");
  EXPECT_EQ(formats::utf8_of(U'A'), "A");
}

// The bytes lie in one static buffer, so they outlive the return, but each call overwrites those
// of the call before. A test that needs several fonts at once uses held_font instead.
fontfile::LoadedFont font_of_codes(std::initializer_list<int> codes) {
  std::vector<fontfile::GlyphDef> glyphs;
  for (const int c : codes) {
    fontfile::GlyphDef g;
    g.code = c;
    g.width = 6;
    g.strokes = {{2, 0, 0}, {3, 4, 4}, {0, 0, 0}};
    glyphs.push_back(g);
  }
  static std::vector<uint8_t> bytes;
  bytes = fontfile::write_font(formats::font_of_glyphs(glyphs)).value().bytes;
  return fontfile::load_font(fontfile::ByteView(bytes.data(), bytes.size()));
}

TEST(Encoding, TextIsSetThroughTheChosenCodePage) {
  // In Cp437 0xc9, 0xcd and 0xbb are the three box characters of the text below; 0x80 is there for
  // the euro sign of Cp1252.
  const fontfile::LoadedFont font = font_of_codes({0x41, 0x80, 0xbb, 0xc9, 0xcd});
  const std::string box = "╔═╗A";
  const draw::TextLayout in437 = draw::layout_text(font, box, Encoding::Cp437);
  EXPECT_TRUE(in437.missing.empty());
  ASSERT_EQ(in437.lines.size(), 1u);
  for (const auto& g : in437.lines[0].glyphs) EXPECT_NE(g.glyph, nullptr) << g.code;
  // Latin1 has no box characters, so the same font now lacks them. Missing characters are listed
  // by their Unicode numbers in text order, not by font codes; A is still found.
  EXPECT_EQ(draw::layout_text(font, box, Encoding::Latin1).missing,
            (std::vector<int>{0x2554, 0x2550, 0x2557}));
  const draw::TextLayout euro = draw::layout_text(font, "€", Encoding::Cp1252);
  // The euro sign is three bytes of UTF-8 but must give one glyph.
  ASSERT_EQ(euro.lines[0].glyphs.size(), 1u);
  EXPECT_EQ(euro.lines[0].glyphs[0].glyph, font.glyph(0x80));
  // A byte that is not UTF-8 stands for the code of its own number.
  EXPECT_EQ(draw::layout_text(font, "\xc9", Encoding::Cp437).lines[0].glyphs[0].glyph,
            font.glyph(0xc9));
}

// A font of the codes given, each a stroke from (0,0) to (4,4), its guide lines as given.
struct HeldFont {
  // Declared before the font and so destroyed after it. Each HeldFont has its own bytes, which
  // lets several fonts live side by side.
  std::vector<uint8_t> bytes;
  fontfile::LoadedFont font;
};
HeldFont held_font(std::initializer_list<int> codes, int cap, int base, int dec) {
  std::vector<fontfile::GlyphDef> glyphs;
  for (const int c : codes) {
    fontfile::GlyphDef g;
    g.code = c;
    g.width = 6;
    g.strokes = {{2, 0, 0}, {3, 4, 4}, {0, 0, 0}};
    glyphs.push_back(g);
  }
  fontfile::FontDef def = formats::font_of_glyphs(glyphs);
  // The header keeps these heights as signed bytes, so the arguments must lie within -128 to 127.
  def.header.org_to_cap = static_cast<int8_t>(cap);
  def.header.org_to_base = static_cast<int8_t>(base);
  def.header.org_to_dec = static_cast<int8_t>(dec);
  HeldFont h;
  const auto written = fontfile::write_font(def);
  // An ASSERT would not compile here, as it returns without a value; hence the check followed by a
  // return of an empty font.
  EXPECT_TRUE(written.ok()) << written.error().text();
  if (!written.ok()) return h;
  h.bytes = written.value().bytes;
  // The view is taken of the copy in h, not of the writer's result, which ends with this function.
  h.font = fontfile::load_font(fontfile::ByteView(h.bytes.data(), h.bytes.size()));
  return h;
}

// What the first font cannot draw comes from the first fallback that can, in that font's own
// code page, scaled to the first font's cap height and standing on its base line.
TEST(Encoding, ATextBeyondOneCodePageIsSetFromFallbackFonts) {
  const HeldFont latin = held_font({'A'}, 20, 0, -5);
  const HeldFont box = held_font({'A', 0xc9, 0xcd}, 10, 2, -2);  // cp437: ╔ and ═
  const HeldFont euro = held_font({' ', 0x80}, 20, 0, -5);       // cp1252: €
  // The order is the order of preference, and the first font also sets the size and base line for
  // the others.
  const std::vector<draw::LayoutFont> fonts = {{&latin.font, Encoding::Latin1},
                                               {&box.font, Encoding::Cp437},
                                               {&euro.font, Encoding::Cp1252}};
  const draw::TextLayout t = draw::layout_text(fonts, "A╔€═Ω");
  ASSERT_EQ(t.lines.size(), 1u);
  const auto& g = t.lines[0].glyphs;
  ASSERT_EQ(g.size(), 5u);
  // A is the first font's, though the fallback has one too.
  EXPECT_EQ(g[0].glyph, latin.font.glyph('A'));
  EXPECT_EQ(g[0].scale, 1);
  // ╔ from cp437's font: its base-to-cap height 8 becomes 20, its base line 2 the first's 0.
  EXPECT_EQ(g[1].glyph, box.font.glyph(0xc9));
  // The first font's height of 20 - 0 over this font's 10 - 2.
  EXPECT_DOUBLE_EQ(g[1].scale, 2.5);
  // The base line at 2 scales to 2 * 2.5 = 5 and has to come down to 0.
  EXPECT_DOUBLE_EQ(g[1].rise, -5);
  EXPECT_DOUBLE_EQ(g[1].x, 6);
  // The width of 6 times 2.5. The next glyph therefore starts at 6 + 15 = 21.
  EXPECT_DOUBLE_EQ(g[1].advance, 15);
  EXPECT_EQ(g[2].glyph, euro.font.glyph(0x80));
  EXPECT_DOUBLE_EQ(g[2].x, 21);
  EXPECT_EQ(g[3].glyph, box.font.glyph(0xcd));
  // Ω is in none of them: missing, in the first font's box.
  EXPECT_EQ(g[4].glyph, nullptr);
  EXPECT_EQ(t.missing, (std::vector<int>{0x3a9}));
  // Drawn where the layout puts it: ╔'s stroke (0,0)-(4,4) from x 6, 5 below the base line.
  const std::vector<fontfile::Polyline> lines = draw::text_polylines(t);
  // Five glyphs but four lines, because the missing one draws nothing.
  ASSERT_EQ(lines.size(), 4u);
  // The end point (4,4) scales to (10,10), then moves by x 6 and rise -5 to (16,5).
  EXPECT_EQ(lines[1], (fontfile::Polyline{{6, -5}, {16, 5}}));
}

}  // namespace
