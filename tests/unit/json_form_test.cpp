// The JSON form: export then compile gives back the same bytes, hand-written JSON compiles to a
// valid font, and an edited export changes only what the edit touches.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "fontfile/load.h"
#include "formats/json_form.h"
#include "formats/json_value.h"
#include "formats/text.h"
#include "support/dumped.h"
#include "support/fixture.h"

namespace {

using fixture::Bytes;
using fixture::Font;
using formats::Json;

// Turns whitespace-separated hex pairs into bytes, so "83 0a" gives 0x83, 0x0a. Reading stops at
// the first token that is not hex, so a typo in a fixture shortens it without an error.
Bytes hex(const std::string& s) {
  Bytes b;
  std::istringstream in(s);
  unsigned v;
  while (in >> std::hex >> v) b.push_back(static_cast<uint8_t>(v));
  return b;
}

Json export_json(const Bytes& bytes) {
  return formats::font_to_json(fontfile::load_font(fontfile::ByteView(bytes.data(), bytes.size())));
}

// A compile error is recorded as a test failure with its place and message, and an empty result is
// returned. The caller then goes on, so its own comparison can fail as well.
Bytes compile(const std::string& text) {
  auto r = formats::compile_json(text);
  if (!r.ok()) {
    ADD_FAILURE() << r.error().where << ": " << r.error().message;
    return {};
  }
  return r.value();
}

// The name becomes the end of the test's name, so it must be unique in the table and hold just
// letters, digits and underscores.
struct RoundTrip {
  const char* name;
  Bytes bytes;
};

// Offsets count bytes from the start of the area, which is given as hex text for hex() to read.
Font font(std::vector<uint16_t> offsets, const std::string& area,
          std::vector<uint8_t> widths = {}) {
  Font f;
  f.offsets = std::move(offsets);
  f.widths = std::move(widths);
  f.area = hex(area);
  return f;
}

Bytes odd_prefix() {
  // 0xe9 before a 't', and 0x80 and 0xff on their own, are not valid UTF-8, so the JSON has to
  // carry them in some form that compiles back to the same single bytes.
  Bytes p = fixture::prefix("\xe9t\xe9 \x80\xff\x01", 0x200, "N\xe9", 1234);
  // The last eight bytes before the header at 0x80 get distinct values, so losing or reordering
  // one of them shows.
  for (size_t k = 120; k < 128; ++k) p[k] = static_cast<uint8_t>(k);
  p[30] = 0x1a;  // a later 0x1a byte is ordinary data
  Font f = font({0}, "83 0a 00 00");
  f.prefix_bytes = p;
  return f.bytes();
}

// Overwrites single header bytes after the font is built. The header starts at 0x80 and the offset
// table at 0x90, so the indexes below all fall inside the header. Width 250 is -6 when read as a
// signed byte.
Bytes odd_header() {
  Bytes b = font({0, 2}, "00 00 83 0a 00 00", {3, 250}).bytes();
  b[0x80] = 0x07;  // a signature that is no printable character
  b[0x83] = 0x99;  // mystery
  b[0x87] = 5;     // scan_flag neither 0 nor 1
  b[0x8d] = 0;     // a header name that ends early, with a byte behind its end
  b[0x8f] = 0x42;  // unused
  return b;
}

// 100 bytes end before 0x80, where the header would begin, so there is no header or table to read.
Bytes short_file() {
  Bytes b = fixture::prefix();
  b.resize(100);
  return b;
}

// Layouts that a compiler free to choose its own would not produce, so the export has to record
// them. In "overlapping", offset 2 enters the first definition at its second word and shares its
// tail. In "unreached", offset 0 stops at its end word and no offset leads to the bytes behind it.
const RoundTrip kRoundTrips[] = {
    {"shared", font({0, 4, 4}, "83 0a 00 00 85 83 00 00", {4, 5, 6}).bytes()},
    {"overlapping", font({0, 2}, "83 0a 85 83 00 00").bytes()},
    {"odd_offset", font({0, 3}, "00 00 ab 83 0a 00 00").bytes()},
    {"unreached", font({0}, "00 00 de ad 00 be ef 00").bytes()},
    {"end_word_with_coordinates", font({0}, "83 0a 07 7d").bytes()},
    {"first_not_at_zero", font({4, 0, 0}, "00 00 00 00 83 0a 00 00").bytes()},
    {"blank_widths", font({0, 0, 4}, "00 00 00 00 85 83 00 00", {5, 9, 7}).bytes()},
    {"undefined_tail",
     [] {
       Font f = font({0}, "00 00");
       f.nchrs = 3;
       // The tables must be written by hand here because just one of the three offsets is set. The
       // first 0x92 bytes hold everything up to and including that offset.
       Bytes b = f.bytes();
       // nchrs 3 with one offset written: the tables are 0x90..0x98, then the area.
       Bytes out(b.begin(), b.begin() + 0x92);
       // Four zero bytes are the two remaining offsets and 8, 0, 0 the three widths, filling
       // 0x92..0x98. The area then starts at 0x99, which is 0x90 + 3 * 2 + 3, with the end word
       // added below.
       for (int v : {0, 0, 0, 0, 8, 0, 0}) out.push_back(static_cast<uint8_t>(v));
       out.insert(out.end(), {0x00, 0x00});
       return out;
     }()},
    {"high_prefix_bytes", odd_prefix()},
    {"odd_header_fields", odd_header()},
    {"no_characters", font({}, "01 02 03").bytes()},
    {"shorter_than_its_header", short_file()},
    {"top_bit_offset",
     [] {
       // The loop pads the area to exactly 0x8000 bytes, so the second definition starts at an
       // offset that would turn negative in a signed 16-bit value.
       std::string area = "00 00";
       for (int k = 2; k < 0x8000; ++k) area += " 00";
       return font({0, 0x8000}, area + " 83 0a 00 00").bytes();
     }()},
};

// GoogleTest finds this overload through the parameter's namespace and prints the name in place of
// the raw bytes.
void PrintTo(const RoundTrip& r, std::ostream* os) {
  *os << r.name;
}

class ExportCompile : public testing::TestWithParam<RoundTrip> {};

TEST_P(ExportCompile, GivesBackTheSameBytes) {
  const Bytes& original = GetParam().bytes;
  const fontfile::LoadedFont loaded =
      fontfile::load_font(fontfile::ByteView(original.data(), original.size()));
  // The round trip is asked just of fonts within the limits, so a fixture that breaks one stops
  // here with the reason.
  ASSERT_TRUE(loaded.within_limits()) << loaded.breaks.front().text;
  const std::string text = export_json(original).dump(2);
  EXPECT_EQ(compile(text), original) << text;
  EXPECT_EQ(export_json(original).dump(2), text) << "the export is deterministic";
}

INSTANTIATE_TEST_SUITE_P(Fixtures, ExportCompile, testing::ValuesIn(kRoundTrips),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- hand-written JSON -------------------------------------------------------------------

TEST(HandWritten, CompilesToAValidFontWithTheDerivedFields) {
  // 'C' is the same as the first glyph, so it gets a copy of its own: an offset of 0 would make
  // it undefined. 'D' is the same as 'B' and shares its definition. 'E' ends with coordinates.
  const std::string json = R"({
    "text": "Hand",
    "header": {"signature": "H", "name": "HAND", "cap": 10, "dec": -2},
    "glyphs": [
      {"code": "A", "width": 6, "strokes": "M0,0 L3,10 L6,0"},
      {"code": 66, "width": 5, "strokes": "M0,0 L0,10"},
      {"code": "C", "width": 6, "strokes": "M0,0 L3,10 L6,0"},
      {"code": "0x44", "width": 5, "strokes": "M0,0 L0,10"},
      {"code": "F", "strokes": "S0,0 L1,1 E7,-3"}
    ]})";
  // Codes may be a character, a number or a hex string. The gap at 0x45 still takes a table slot,
  // so 0x41..0x46 makes six characters. The stroke table starts at 0x90 + 6 * 2 + 6 = 0xa2, and
  // the definitions take 8 + 6 + 8 + 6 = 28 bytes, which gives the size 0xbe.
  const Bytes font = compile(json);
  const fixture::Dumped d = fixture::dump_bytes(font, "hand.skf");
  EXPECT_EQ(d.status, 0) << d.err;
  EXPECT_EQ(d.err, "");
  EXPECT_EQ(d.out,
            "Prefix Record   File Base: 0\n\n"
            "Text:\n\nHand\n"
            "Prefix Size                                         0080h  (   128. )\n"
            "Prefix Name: \n"
            "Font Size                                           00beh  (   190. )\n"
            "Revision:    0.0\n"
            "VRX Version: 0.0\n"
            "\nHeader Record   File Base: 80\n\n"
            "Signature:    H\n"
            "# Characters: 6.\n"
            "First Char:   41\n"
            "Definition Offset:   00a2\n"
            "Scanable Font:       No\n"
            "Origin to Cap  Height: 10\n"
            "Origin to Base Height: 0\n"
            "Origin to Dec  Height: -2\n"
            "Header Name: HAND\n\n"
            "Offset Table    File Base: 90\n\n"
            " A (41) : 0000  B (42) : 0008  C (43) : 000e  D (44) : 0008 \n"
            " E (45) : 0000  F (46) : 0016 "
            "\n\nWidth Table File Base:  9c\n"
            "Stroke Table File Base: a2\n"
            "\n\nStroke Information\n\n"
            "Char 41 (A)    Offset: 0000   Width: 6       Stroke Count: 4\n"
            "    0 : OpCode: Move To (2)   X:    0   Y:    0\n"
            "    1 : OpCode: Line To (3)   X:    3   Y:   10\n"
            "    2 : OpCode: Line To (3)   X:    6   Y:    0\n"
            "    3 : OpCode: End     (0)   X:    0   Y:    0\n"
            "Char 42 (B)    Offset: 0008   Width: 5       Stroke Count: 3\n"
            "    0 : OpCode: Move To (2)   X:    0   Y:    0\n"
            "    1 : OpCode: Line To (3)   X:    0   Y:   10\n"
            "    2 : OpCode: End     (0)   X:    0   Y:    0\n"
            "Char 43 (C)    Offset: 000e   Width: 6       Stroke Count: 4\n"
            "    0 : OpCode: Move To (2)   X:    0   Y:    0\n"
            "    1 : OpCode: Line To (3)   X:    3   Y:   10\n"
            "    2 : OpCode: Line To (3)   X:    6   Y:    0\n"
            "    3 : OpCode: End     (0)   X:    0   Y:    0\n"
            "Char 44 (D)    Offset: 0008   Width: 5       Stroke Count: 3\n"
            "    0 : OpCode: Move To (2)   X:    0   Y:    0\n"
            "    1 : OpCode: Line To (3)   X:    0   Y:   10\n"
            "    2 : OpCode: End     (0)   X:    0   Y:    0\n"
            "Char 46 (F)    Offset: 0016   Width: 0       Stroke Count: 3\n"
            "    0 : OpCode: Do Scan (1)   X:    0   Y:    0\n"
            "    1 : OpCode: Line To (3)   X:    1   Y:    1\n"
            "    2 : OpCode: End     (0)   X:    7   Y:   -3\n");
}

// ---- editing an export -------------------------------------------------------------------

std::vector<std::string> lines_of(const std::string& s) {
  std::vector<std::string> out;
  std::istringstream in(s);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// The report with the character block of `code` taken out.
std::vector<std::string> without_block(const std::string& report, const std::string& head) {
  // A line starting with "Char " ends the block before it and opens a new one, which is dropped if
  // it starts with `head`. Lines ahead of the first block stay, "First Char:" among them, because
  // the match is tied to the line's start.
  std::vector<std::string> out;
  bool inside = false;
  for (const std::string& line : lines_of(report)) {
    if (line.rfind("Char ", 0) == 0) inside = line.rfind(head, 0) == 0;
    if (!inside) out.push_back(line);
  }
  return out;
}

// `code` is spelled as in the exported JSON, `head` as in the report.
struct Edit {
  const char* name;
  const char* code;  // the glyph edited
  const char* head;  // its character line's beginning
  void (*apply)(Json& glyphs);
  bool may_move_size;  // the file's length may change
};

// Returns a pointer into the array, or null if the code is absent. The edits below use it
// unchecked, so their glyphs must exist in the sample, and it should not be kept across an
// insertion or removal.
Json* find_glyph(Json& glyphs, const char* code) {
  for (auto& g : glyphs)
    if (g["code"] == code) return &g;
  return nullptr;
}

// "shorter" and "removed" must leave the Font Size line as it was, though they need fewer strokes;
// "longer" and "added" may change it.
const Edit kEdits[] = {
    {"longer", "A", "Char 41 (A)",
     [](Json& g) { (*find_glyph(g, "A"))["strokes"] = "M0,0 L5,14 L10,0 M2,5 L8,5 M0,0 L10,0"; },
     true},
    {"shorter", "A", "Char 41 (A)",
     [](Json& g) { (*find_glyph(g, "A"))["strokes"] = "M0,0 L5,14"; }, false},
    {"width", "Q", "Char 51 (Q)", [](Json& g) { (*find_glyph(g, "Q"))["width"] = 13; }, false},
    {"removed", "K", "Char 4b (K)",
     [](Json& g) { g.erase(static_cast<size_t>(find_glyph(g, "K") - &g[0])); }, false},
    {"added", "\"", "Char 22 (\")",
     [](Json& g) {
       // The code must lie within the range the sample already covers. Otherwise the First Char
       // line and the table would change too, and the test would fail.
       g.push_back({{"code", "\""}, {"width", 6}, {"strokes", "M1,14 L1,10 M4,14 L4,10"}});
     },
     true},
};

void PrintTo(const Edit& e, std::ostream* os) {
  *os << e.name;
}

class EditedExport : public testing::TestWithParam<Edit> {};

TEST_P(EditedExport, ChangesOnlyThatGlyphAndWhatHadToMove) {
  const Edit& e = GetParam();
  const std::string sample = fixture::read_file(SAMPLE_FONT);
  const Bytes original(sample.begin(), sample.end());
  Json j = export_json(original);
  e.apply(j["glyphs"]);
  const Bytes edited = compile(j.dump(2));
  // Both reports get the same file name, so a difference between them comes from the bytes alone.
  const fixture::Dumped before = fixture::dump_bytes(original, "sans.skf");
  const fixture::Dumped after = fixture::dump_bytes(edited, "sans.skf");
  ASSERT_EQ(after.status, 0) << after.err;
  const auto a = without_block(before.out, e.head), b = without_block(after.out, e.head);
  // The loop below indexes both lists with one counter, so their lengths must agree first.
  ASSERT_EQ(a.size(), b.size());
  // The glyph's entry as the offset table prints it, such as " A (". One table line holds several
  // entries, so a neighbour's change there passes, but its own character line also shows its
  // offset and would give it away.
  const std::string entry = std::string(" ") + e.code + " (";
  for (size_t k = 0; k < a.size(); ++k) {
    if (a[k] == b[k]) continue;
    const bool size_line = a[k].rfind("Font Size", 0) == 0 && e.may_move_size;
    EXPECT_TRUE(size_line || a[k].find(entry) != std::string::npos) << "line " << k << " changed:\n"
                                                                    << a[k] << "\n"
                                                                    << b[k];
  }
  // The edited block was cut from the comparison, so its presence is checked here: gone after
  // "removed", there after every other edit.
  EXPECT_EQ(after.out.find(e.head) == std::string::npos, std::string(e.name) == "removed");
}

INSTANTIATE_TEST_SUITE_P(Sample, EditedExport, testing::ValuesIn(kEdits),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- strokes text ------------------------------------------------------------------------

TEST(StrokesText, ReadsWhatItWrites) {
  // Covers all four opcodes and both ends of the coordinate range, -64 and 63.
  const std::vector<fontfile::STROKE> strokes = {{2, 0, 0}, {1, 0, 0}, {3, -64, 63}, {0, 7, -3}};
  const std::string text = formats::strokes_to_text(strokes);
  EXPECT_EQ(text, "M0,0 S0,0 L-64,63 E7,-3");
  // Spaces around letters, numbers and commas, and a tab between strokes, are accepted.
  const auto back = formats::text_to_strokes(" M 0 , 0  S0,0\tL-64,63 E7,-3 ");
  ASSERT_TRUE(back.ok()) << back.error().text();
  EXPECT_EQ(back.value(), strokes);
  const auto none = formats::text_to_strokes("");
  ASSERT_TRUE(none.ok());
  EXPECT_EQ(none.value(), (std::vector<fontfile::STROKE>{{0, 0, 0}})) << "the end word is implied";
  // An end word at 0,0 is written as nothing, whereas one with other coordinates has to appear, as
  // E7,-3 does above.
  EXPECT_EQ(formats::strokes_to_text(none.value()), "");
  const auto bad = formats::text_to_strokes("M0,0 Q1,1");
  ASSERT_FALSE(bad.ok());
  // Positions count from 1: "M0,0" takes 1 to 4 and the space 5, so Q is character 6.
  EXPECT_EQ(bad.error().message, "unknown stroke letter 'Q' at character 6 (M, L, S or E)");
}

}  // namespace

// Messages and JSON carry file names and quoted input as valid UTF-8: each byte that is no part
// of a well-formed character becomes U+FFFD, and well-formed text passes unchanged.
TEST(ValidUtf8, ReplacesEachByteThatIsNoPartOfACharacter) {
  // U+FFFD encoded as UTF-8.
  const std::string r = "\xef\xbf\xbd";
  // Each pair is an input and its expected result. Replacement goes byte by byte, so a three-byte
  // surrogate gives three marks, not one.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"plain ascii", "plain ascii"},
      {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80"},
      {"font-\xff.skf", "font-" + r + ".skf"},
      {"\xc3", r},                          // cut short at the end
      {"\xc3(", r + "("},                   // a continuation byte missing
      {"\xc0\xaf", r + r},                  // an overlong '/'
      {"\xed\xa0\x80", r + r + r},          // a surrogate
      {"\xf4\x90\x80\x80", r + r + r + r},  // past U+10FFFF
      {"\x80\xbf", r + r},                  // continuation bytes alone
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(formats::valid_utf8(in), want) << in;
}
