// The built strokefont command: statuses, messages, files left behind (or not), check's
// findings, and the Hershey import.
#include <gtest/gtest.h>

#include <dirent.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/commands.h"
#include "support/fixture.h"
#include "support/run.h"

namespace {

using fixture::kHersheyDir;
using fixture::kSkrib;
using fixture::kStrokefont;
using fixture::strokefont;
using fixture::temp_text;

using fixture::Bytes;
using fixture::Font;

// ---- compile errors ----------------------------------------------------------------------

struct BadJson {
  // Serves as the parameterised test's name and as the stem of the case's files in the temporary
  // folder, so it must be unique in the table and keep to letters, digits and underscores, which
  // is what GoogleTest accepts in a test name.
  const char* name;
  std::string json;
  std::string message;  // what follows "strokefont: FILE: "
};

// A valid glyph for cases whose fault lies elsewhere: with it in place, the fault under test is
// the one thing the compiler can report. It must stay above kBadJson, whose entries are built from
// it during start-up; objects of one source file are initialised in the order they are written.
const std::string kGlyphA = R"({"code": "A", "width": 6, "strokes": "M0,0 L3,10"})";

// Joins raw JSON text with no escaping or checking, so a case can pass broken glyphs on purpose.
// Since more goes in front of the "glyphs" field, it must end with its own comma, as in
// "\"skrib_font\": 2, ".
std::string with_glyphs(const std::string& glyphs, const std::string& more = "") {
  return "{" + more + "\"glyphs\": [" + glyphs + "]}";
}

// Builds a font that breaks only the limit on total size. Each glyph has one M, 200 L strokes and
// an end word that the compiler adds: 202 words of two bytes, or 404 bytes. 200 glyphs take 80800
// bytes, and the tables before them 0x90 + 3 * 200 = 744, which gives the 81544 in the expected
// message.
std::string too_long_font() {
  std::string strokes;
  for (int k = 0; k < 200; ++k) {
    strokes += 'L';
    // The remainder keeps X within 0..59, inside the coordinate range of -64..63; a larger value
    // would be reported as a bad coordinate before the size could matter.
    strokes += std::to_string(k % 60);
    strokes += ",1 ";
  }
  std::string glyphs;
  for (int c = 0; c < 200; ++c) {
    // The opening M is what differs: c % 60 and c / 60 together are unique for each c, such as 5,0
    // for code 5 and 5,1 for code 65. The strokes after it are the same in all glyphs.
    if (c) glyphs += ",";
    // Each glyph differs from the others, so no definition can be shared.
    glyphs += "{\"code\": " + std::to_string(c) + ", \"strokes\": \"M" + std::to_string(c % 60) +
              "," + std::to_string(c / 60) + " " + strokes + "\"}";
  }
  return with_glyphs(glyphs);
}

// Each message is compared whole, so an entry pins the place, the wording and the numbers. Places
// in glyphs count from 0, while strokes, characters, lines and columns count from 1: in "M0,0
// Q1,1" the Q is character 6 of a glyph reported as glyphs[3]. Range cases sit just past a limit,
// such as width 128 against 127, code 256 against 255, and a text of 116 bytes against 115, so a
// limit moved by one shows up here.
const BadJson kBadJson[] = {
    {"syntax", "{\n  \"glyphs\": [\n    {\"code\": \"A\",, }\n  ]\n}",
     "line 3, column 18: syntax error while parsing object key - unexpected ','; expected string "
     "literal"},
    {"not_an_object", "[1, 2]",
     "top level: must be an object of fields such as \"glyphs\", not an array"},
    {"width_beyond_64_bits",
     with_glyphs(R"({"code": "A", "strokes": "", "width": 9223372036854775808})"),
     "glyphs[0].width: 9223372036854775808 lies outside -128..127"},
    {"letter_of_two_bytes", with_glyphs(R"({"code": "A", "strokes": "M0,0 \u00e9"})"),
     "glyphs[0].strokes: unknown stroke letter '\xc3\xa9' at character 6 (M, L, S or E)"},
    {"number_overflow", R"({"glyphs": [], "header": {"cap": -3E3367161120}})",
     "JSON text: number overflow parsing '-3E3367161120'"},
    {"no_glyphs", "{}", "glyphs: is missing"},
    {"glyphs_not_array", R"({"glyphs": {}})", "glyphs: must be an array"},
    {"unknown_field", with_glyphs(R"({"code": "A", "strokes": "", "widht": 3})"),
     "glyphs[0].widht: unknown field"},
    // The parser keeps the last of two: the first list's glyphs would be lost without a word.
    {"field_twice",
     R"({"glyphs":[{"code":"A","width":5,"strokes":"L1,1"}],"glyphs":[{"code":"B","strokes":""}]})",
     "glyphs: is given twice; a field is given once"},
    {"nested_field_twice",
     with_glyphs(kGlyphA + R"(, {"code": "B", "strokes": "", "width": 1, "width": 2})"),
     "glyphs[1].width: is given twice; a field is given once"},
    {"header_field_twice", with_glyphs(kGlyphA, R"("header": {"cap": 9, "cap": 9}, )"),
     "header.cap: is given twice; a field is given once"},
    {"width_not_integer", with_glyphs(R"({"code": "A", "strokes": "", "width": "6"})"),
     "glyphs[0].width: must be an integer"},
    {"width_range", with_glyphs(kGlyphA + R"(, {"code": "B", "strokes": "", "width": 128})"),
     "glyphs[1].width: 128 lies outside -128..127"},
    {"strokes_not_string", with_glyphs(R"({"code": "A", "strokes": 5})"),
     "glyphs[0].strokes: must be a string"},
    {"unknown_letter",
     with_glyphs(R"({"code": "A", "strokes": ""}, {"code": "B", "strokes": ""},)"
                 R"({"code": "C", "strokes": ""}, {"code": "D", "strokes": "M0,0 Q1,1"})"),
     "glyphs[3].strokes: unknown stroke letter 'Q' at character 6 (M, L, S or E)"},
    {"coordinate_range", with_glyphs(R"({"code": "A", "strokes": "M0,0 L64,1"})"),
     "glyphs[0].strokes: stroke 2: coordinate 64 lies outside -64..63"},
    {"missing_y", with_glyphs(R"({"code": "A", "strokes": "M0"})"),
     "glyphs[0].strokes: stroke 1 ('M' at character 1) needs X,Y"},
    {"end_not_last", with_glyphs(R"({"code": "A", "strokes": "E1,1 M0,0"})"),
     "glyphs[0].strokes: the end word \"E\" must be the last stroke"},
    {"code_range", with_glyphs(R"({"code": 256, "strokes": ""})"),
     "glyphs[0].code: 256 lies outside 0..255"},
    {"code_hex_range", with_glyphs(R"({"code": "0x100", "strokes": ""})"),
     "glyphs[0].code: 0x100 lies outside 0..255"},
    {"code_twice", with_glyphs(kGlyphA + R"(, {"code": "0x41", "strokes": ""})"),
     "glyphs[1].code: code A is given twice, also at glyphs[0]"},
    {"code_two_characters", with_glyphs(R"({"code": "AB", "strokes": ""})"),
     "glyphs[0].code: \"AB\" is not one character of code 0 to 255"},
    {"first_above_7f", with_glyphs(R"({"code": "0x80", "strokes": ""})"),
     "glyphs: the first code is 0x80; the format needs it to be 0x7f or below"},
    {"text_0x1a", with_glyphs(kGlyphA, R"("text": "a\u001ab", )"),
     "text: holds a 0x1a byte, which ends the prefix text"},
    {"text_too_long", with_glyphs(kGlyphA, "\"text\": \"" + std::string(116, 'x') + "\", "),
     "text: is 116 bytes long; the prefix record holds 115 at most"},
    {"text_above_ff", with_glyphs(kGlyphA, R"("text": "\u0100", )"),
     "text: holds a character above U+00FF; each character stands for one byte"},
    {"name_too_long", with_glyphs(kGlyphA, R"("header": {"name": "SANSX"}, )"),
     "header.name: is longer than 4 characters"},
    {"revision", with_glyphs(kGlyphA, R"("prefix": {"revision": "1.256"}, )"),
     "prefix.revision: \"1.256\" is not MAJOR.MINOR, each 0 to 255"},
    {"version", with_glyphs(kGlyphA, R"("skrib_font": 2, )"),
     "skrib_font: must be 1, the version of the form this program reads"},
    {"too_long", too_long_font(), "glyphs: the font would be 81544 bytes long, 65536 or more"},
};

// GoogleTest finds this overload by argument type and uses it when it prints a parameter. Without
// it, a failure would show the struct as a dump of raw bytes.
void PrintTo(const BadJson& b, std::ostream* os) {
  *os << b.name;
}

class CompileErrors : public testing::TestWithParam<BadJson> {};

// Runs the built command once for each table entry. Comparing all of standard error also proves
// that one message is printed and no more, and the last check proves that a rejected font leaves
// no output under the requested name.
TEST_P(CompileErrors, NameThePlaceAndWriteNothing) {
  const BadJson& c = GetParam();
  const std::string json = temp_text(std::string(c.name) + ".json", c.json);
  const std::string out = fixture::temp_dir() + "/" + c.name + ".skf";
  const fixture::Run r = strokefont({"compile", json, "-o", out});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "strokefont: " + json + ": " + c.message + "\n");
  EXPECT_FALSE(fixture::file_exists(out));
}

INSTANTIATE_TEST_SUITE_P(Table, CompileErrors, testing::ValuesIn(kBadJson),
                         [](const auto& info) { return std::string(info.param.name); });

// The output already exists here, so a compiler that opened it for writing before it had read the
// JSON would empty it. The input "{" is cut short, which makes the failure certain.
TEST(Compile, AFailureLeavesAnExistingOutputAsItWas) {
  const std::string out = temp_text("kept.skf", "old bytes");
  const std::string json = temp_text("bad.json", "{");
  EXPECT_EQ(strokefont({"compile", json, "-o", out}).status, 1);
  EXPECT_EQ(fixture::read_file(out), "old bytes");
  const std::string dir = fixture::temp_dir();
  DIR* d = opendir(dir.c_str());
  // An assertion that ends the test, because readdir must not be given a null folder. The checks
  // in the loop below only record a failure, so closedir is still reached.
  ASSERT_NE(d, nullptr);
  // Looks through the whole folder, as the name of a temporary file is not known in advance beyond
  // its start. rfind with position 0 can match only at the beginning, so it gives 0 for a name
  // with that prefix and npos for others.
  for (dirent* e; (e = readdir(d));)
    EXPECT_NE(std::string(e->d_name).rfind(".strokefont-", 0), 0u) << "a temporary file stayed";
  closedir(d);
}

TEST(Compile, WritesStandardOutputAndMissingFilesFail) {
  const std::string json = temp_text("one.json", with_glyphs(kGlyphA));
  const fixture::Run r = strokefont({"compile", json, "-o", "-"});
  EXPECT_EQ(r.status, 0) << r.err;
  // The size is exact, so nothing but the font may go to standard output. The tables end at 0x90 +
  // 3 * 1 = 0x93, with two offset bytes and one width byte for the single code; three stroke words
  // of two bytes follow.
  EXPECT_EQ(r.out.size(), 0x93u + 6);  // the tables of one code, then M, L and the end word
  const fixture::Run missing = strokefont({"compile", "/nonexistent/x.json", "-o", "-"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, "strokefont: /nonexistent/x.json: No such file or directory\n");
  // The JSON is the valid one from above, so the failure comes from the output path alone, and the
  // message must name the missing folder rather than the input.
  const fixture::Run unwritable = strokefont({"compile", json, "-o", "/nonexistent/x.skf"});
  EXPECT_EQ(unwritable.status, 1);
  EXPECT_EQ(unwritable.err,
            "strokefont: /nonexistent/x.skf: cannot be made: the folder /nonexistent does not "
            "exist\n");
}

// ---- export ------------------------------------------------------------------------------

TEST(Export, AFontOutsideTheLimitsWarnsAsTheDumpDoesWithStatus2) {
  Font f;
  f.offsets = {0};
  // A stroke is an X byte and a Y byte, each with a 7-bit coordinate and a flag in the top bit.
  // The flag on X alone means Move To, on both Line To, and on neither the end word. So 0x83, 0x0a
  // is M3,10, and the file stops at 0x95, two bytes after the definition begins at 0x93.
  f.area = {0x83, 0x0a};  // no end word
  const std::string font = fixture::write_temp("no-end.skf", f.bytes());
  const fixture::Run e = strokefont({"export", font});
  EXPECT_EQ(e.status, 2);
  EXPECT_EQ(e.err, "strokefont: " + font +
                       ":0x93: warning: code 0x41: definition has no end word before the end of "
                       "the file at 0x95; listed up to there, 1 stroke\n");
  EXPECT_NE(e.out.find("\"strokes\": \"M3,10\""), std::string::npos) << e.out;
  // The dump program must word the same finding in the same way; only the part after the file and
  // position is compared, since the lead-in may differ between the two programs.
  const fixture::Run s = fixture::run(kSkrib, {font});
  EXPECT_NE(s.err.find("code 0x41: definition has no end word before the end of the file at "
                       "0x95; listed up to there, 1 stroke"),
            std::string::npos);
}

TEST(Program, HelpAndVersion) {
  const fixture::Run help = strokefont({"--help"});
  EXPECT_EQ(help.status, 0);
  for (const char* sub : {"export", "compile", "check", "import-hershey"})
    EXPECT_NE(help.out.find(sub), std::string::npos) << sub;
  const fixture::Run sub_help = strokefont({"check", "--help"});
  EXPECT_EQ(sub_help.status, 0);
  EXPECT_NE(sub_help.out.find("Example:"), std::string::npos);
  const fixture::Run version = strokefont({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "strokefont " SKRIB_VERSION "\n");
  // A call without a subcommand is an error like an unknown one, not a request for help with
  // status 0.
  EXPECT_EQ(strokefont({}).status, 1);
  EXPECT_EQ(strokefont({"frobnicate"}).status, 1);
}

// ---- check -------------------------------------------------------------------------------

struct CheckCase {
  const char* name;
  Bytes bytes;
  // Begins with the position in the file, which is the table position plus the glyph's offset for
  // findings about a definition: B at offset 4 in a font of two codes is 0x96 + 4 = 0x9a.
  std::string finding;  // the line after "FONT:"
  // 0 when the findings are warnings only, 2 when one is an error that puts the font outside the
  // format's limits.
  int status;
};

// The base that each check case alters in one respect, so it must raise no finding itself once
// clean_bytes has filled in its sizes. Changing it moves the positions and lengths written out in
// kChecks.
Font clean() {
  Font f;
  f.prefix_bytes = fixture::prefix("T", 0x80, "NAME", 0x9d);
  f.offsets = {0, 4};
  f.widths = {6, 6};
  // Code A takes the first four bytes: M0,0 and an end word. Code B takes the six from offset 4:
  // M0,0, L5,10 and an end word. Both definitions together reach each byte, and B's X of 0..5 fits
  // its width of 6.
  f.area = {0x80, 0x00, 0x00, 0x00, 0x80, 0x00, 0x85, 0x8a, 0x00, 0x00};  // M0,0 L5,10
  return f;
}

// Stores the field low byte first, as the format does. The bytes are taken by value, so the
// caller's font stays unchanged.
Bytes with_cdefs(Bytes b, uint16_t cdefs) {
  b[0x85] = static_cast<uint8_t>(cdefs);
  b[0x86] = static_cast<uint8_t>(cdefs >> 8);
  return b;
}

// The clean fixture with its cdefs field set to the stroke area's position and, unless the case
// is about it, its font_size to the file's length.
Bytes clean_bytes(Font f = clean(), bool set_size = true) {
  // Each code has a two-byte offset and a one-byte width after the first 0x90 bytes, so the stroke
  // area of the two-code font begins at 0x90 + 6 = 0x96. It is computed from the offsets so that
  // cases with more codes stay correct.
  Bytes b = with_cdefs(f.bytes(), static_cast<uint16_t>(0x90 + 3 * f.offsets.size()));
  if (set_size) {
    // Low byte first, at positions 8 and 9. This replaces the size the fixture gave to prefix(),
    // which is why a case about font_size must pass false.
    b[8] = static_cast<uint8_t>(b.size());
    b[9] = static_cast<uint8_t>(b.size() >> 8);
  }
  return b;
}

// Each entry changes clean() or its bytes just enough for one finding. In only_end_word, B's
// offset of 2 points at the end word that closes A, so no byte is left unreached. In unreached,
// two bytes are added after the ten in use, giving offset 0x000a. The exception is outside_limits:
// moving B to 0x40 puts it at 0x96 + 0x40 = 0xd6, past the end at 0xa0, and also abandons B's old
// strokes.
const CheckCase kChecks[] = {
    {"header_size",
     [] {
       Font f = clean();
       f.prefix_bytes = fixture::prefix("T", 0x40, "NAME", 0x9d);
       return clean_bytes(f);
     }(),
     "0x2: warning: header_size: 64, not the 128 bytes of the prefix record", 0},
    {"font_size",
     [] {
       Font f = clean();
       f.prefix_bytes = fixture::prefix("T", 0x80, "NAME", 0x200);
       return clean_bytes(f, false);
     }(),
     "0x8: warning: font_size: 512, but the file is 160 bytes long", 0},
    {"cdefs", with_cdefs(clean_bytes(), 0x77),
     "0x85: warning: cdefs: 0x0077, but the stroke area begins at 0x96", 0},
    {"unreached",
     [] {
       Font f = clean();
       f.prefix_bytes = fixture::prefix("T", 0x80, "NAME", 0x9f);
       f.area.insert(f.area.end(), {0xde, 0xad});
       return clean_bytes(f);
     }(),
     "0xa0: warning: stroke area: 2 bytes at offset 0x000a that no definition reaches", 0},
    {"width",
     [] {
       Font f = clean();
       f.widths = {6, 4};
       return clean_bytes(f);
     }(),
     "0x9a: warning: code 'B' (0x42): the strokes reach X 0..5, outside the width 4", 0},
    {"only_end_word",
     [] {
       Font f = clean();
       f.offsets = {0, 2};
       f.area = {0x80, 0x00, 0x00, 0x00};  // M0,0 and the end word; B is the end word alone
       return clean_bytes(f);
     }(),
     "0x98: warning: code 'B' (0x42): defined, but its only stroke is the end word", 0},
    {"line_first",
     [] {
       Font f = clean();
       f.area[4] = 0x80;
       f.area[5] = 0x80;  // L0,0 for M0,0
       return clean_bytes(f);
     }(),
     "0x9a: warning: code 'B' (0x42): the definition begins with \"Line To\", drawn from the "
     "origin",
     0},
    {"no_heights",
     [] {
       Bytes b = clean_bytes();
       b[0x88] = b[0x89] = b[0x8a] = 0;
       return b;
     }(),
     "0x88: warning: org_to_cap, org_to_base and org_to_dec: all 0; the font gives no cap "
     "height, base line or descender line to set a text by",
     0},
    {"outside_limits",
     [] {
       Font f = clean();
       f.offsets = {0, 0x40};
       f.widths = {6, 0};
       return clean_bytes(f);
     }(),
     "0xd6: error: code 0x42: definition at offset 0x0040 lies at or past the end of the file at "
     "0xa0; no strokes listed",
     2},
};

void PrintTo(const CheckCase& c, std::ostream* os) {
  *os << c.name;
}

class CheckFindings : public testing::TestWithParam<CheckCase> {};

// The whole report is compared, so a second finding raised by accident fails the case just as a
// missing one does.
TEST_P(CheckFindings, OneLineEachAndASummary) {
  const CheckCase& c = GetParam();
  const std::string font = fixture::write_temp(std::string(c.name) + ".skf", c.bytes);
  const fixture::Run r = strokefont({"check", font});
  EXPECT_EQ(r.status, c.status) << r.out;
  const std::string errors = c.status ? "1 error, 0 warnings" : "0 errors, 1 warning";
  // In outside_limits nothing points at B's six bytes any more, so a warning about them at 0x96 +
  // 4 = 0x9a comes ahead of the error at 0xd6. The branch depends on the status alone, so it fits
  // only while that case is the one entry with status 2.
  const std::string unreached =
      c.status ? font +
                     ":0x9a: warning: stroke area: 6 bytes at offset 0x0004 that no "
                     "definition reaches\n"
               : "";
  EXPECT_EQ(r.out, (c.status ? unreached : "") + font + ":" + c.finding + "\n" + font + ": " +
                       (c.status ? "outside" : "within") + " the format's limits; " +
                       (c.status ? "1 error, 1 warning" : errors) + "\n");
  // The JSON form must give the same status as the text form. Only the severity is looked for, so
  // the rest of its layout is not pinned here.
  const fixture::Run j = strokefont({"check", font, "--json"});
  EXPECT_EQ(j.status, c.status);
  EXPECT_NE(j.out.find("\"severity\": \"" + std::string(c.status ? "error" : "warning") + "\""),
            std::string::npos)
      << j.out;
}

INSTANTIATE_TEST_SUITE_P(OneFixtureEach, CheckFindings, testing::ValuesIn(kChecks),
                         [](const auto& info) { return std::string(info.param.name); });

// A space draws nothing by right, the no-break space as much as the plain one.
TEST(Check, BothSpacesMayBeTheEndWordAlone) {
  Font f;
  f.prefix_bytes = fixture::prefix("T", 0x80, "NAME", 0);
  f.first = 0x20;
  // Codes 0x20 to 0xa0 make 129 entries, all at offset 0 except the last, at 2, so that each space
  // has an end word of its own. The stroke area then begins at 0x90 + 3 * 129 = 0x213, which needs
  // both bytes of the cdefs field.
  f.offsets.assign(0xa0 - 0x20 + 1, 0);
  f.offsets.back() = 2;
  f.widths.assign(f.offsets.size(), 0);
  // Only the two spaces get a width. The codes between them keep offset 0 and width 0, and must
  // not be reported as defined glyphs without strokes.
  f.widths.front() = f.widths.back() = 5;
  f.area = {0x00, 0x00, 0x00, 0x00};  // each its end word
  const std::string font = fixture::write_temp("spaces.skf", clean_bytes(f));
  const fixture::Run r = strokefont({"check", font});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, font + ": within the format's limits; 0 errors, 0 warnings\n");
}

TEST(Check, CleanFontAndUnreadableFile) {
  const std::string font = fixture::write_temp("clean.skf", clean_bytes());
  const fixture::Run r = strokefont({"check", font});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, font + ": within the format's limits; 0 errors, 0 warnings\n");
  // A folder exists but cannot be read as a file, so this reaches the read error rather than the
  // missing-file one. Status 1 means no font was checked; status 2 is kept for a font that was
  // read and found outside the limits.
  const fixture::Run missing = strokefont({"check", fixture::temp_dir()});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, "strokefont: " + fixture::temp_dir() + ": Is a directory\n");
}

// ---- Hershey import ----------------------------------------------------------------------

// The installed Hershey files' names ("futural.jhf"), each checked against its checksum.
std::vector<std::string> hershey_files() {
  std::vector<std::string> out;
  for (const std::string& name : fixture::hershey_font_names()) {
    // Called for its check alone; the result is not needed, as the tests pass the file's path to
    // the command.
    fixture::hershey_font(name);
    out.push_back(name + ".jhf");
  }
  return out;
}

// Each record has a five-column glyph number, a three-column count of pairs that includes the
// margins, and then the pairs. A letter's value is its distance from 'R', so F is -12. Codes
// follow the order of the records from 0x20, whatever the glyph number. X is measured from the
// left margin and Y is turned over as 9 - y, as the format's Y grows upwards.
TEST(Hershey, GlyphsAreConvertedByTheRule) {
  const std::string jhf = temp_text("tiny.jhf",
                                    "12345  1JZ\n"
                                    "12345  9MWRFRT RRYQZR[SZRY\n"
                                    // a record that goes on over a second line
                                    "12345  6JZNFNM R\n"
                                    "VFVM\n");
  const std::string font = fixture::temp_dir() + "/tiny.skf";
  const fixture::Run r = strokefont({"import-hershey", jhf, "-o", font});
  ASSERT_EQ(r.status, 0) << r.err;
  // Reads the font back through the dump program, so the expected values are checked in the
  // written file and not in the importer's own report. Offsets show the packing: the space is one
  // end word at 0, '!' starts at 2, and its 8 strokes of two bytes put '"' at 0x12.
  const fixture::Run d = fixture::run(kSkrib, {font});
  EXPECT_EQ(d.status, 0) << d.err;
  // '!': margins M (-5) and W (5): width 10. R F is (0,-12): X 0+5, Y 9+12. R T is (0,2): 5, 7.
  // " R" lifts the pen; R Y (0,7): 5, 2; Q Z (-1,8): 4, 1; R [ (0,9): 5, 0; S Z: 6, 1; R Y: 5, 2.
  EXPECT_NE(d.out.find("Char 21 (!)    Offset: 0002   Width: 10      Stroke Count: 8\n"
                       "    0 : OpCode: Move To (2)   X:    5   Y:   21\n"
                       "    1 : OpCode: Line To (3)   X:    5   Y:    7\n"
                       "    2 : OpCode: Move To (2)   X:    5   Y:    2\n"
                       "    3 : OpCode: Line To (3)   X:    4   Y:    1\n"
                       "    4 : OpCode: Line To (3)   X:    5   Y:    0\n"
                       "    5 : OpCode: Line To (3)   X:    6   Y:    1\n"
                       "    6 : OpCode: Line To (3)   X:    5   Y:    2\n"
                       "    7 : OpCode: End     (0)   X:    0   Y:    0\n"),
            std::string::npos)
      << d.out;
  // '"': margins J (-8) and Z (8): width 16; N F is (-4,-12): X 4, Y 21.
  EXPECT_NE(d.out.find("Char 22 (\")    Offset: 0012   Width: 16      Stroke Count: 5\n"
                       "    0 : OpCode: Move To (2)   X:    4   Y:   21\n"
                       "    1 : OpCode: Line To (3)   X:    4   Y:   14\n"
                       "    2 : OpCode: Move To (2)   X:   12   Y:   21\n"
                       "    3 : OpCode: Line To (3)   X:   12   Y:   14\n"),
            std::string::npos)
      << d.out;
  EXPECT_NE(d.out.find("Char 20 ( )    Offset: 0000   Width: 16      Stroke Count: 1\n"),
            std::string::npos);
  EXPECT_NE(d.out.find("Text:\n\nHershey glyphs from tiny.jhf\n"), std::string::npos);
  EXPECT_NE(d.out.find("Header Name: TINY\n"), std::string::npos);
}

TEST(Hershey, ErrorsNameTheGlyphAndWriteNothing) {
  std::string many;
  // One record more than fits: the codes from 0x20 to 0xff are 224, so record 225 would be 0x20 +
  // 224 = 256.
  for (int k = 0; k < 225; ++k) many += "12345  1JZ\n";
  // In "far", the left margin '!' is -49 and the point's '~' is 44, so X becomes 44 + 49 = 93,
  // while R gives Y 9 - 0. In "extra_later", a count of 3 takes JZ, RR and SS, which leaves TT as
  // the 2 characters too many; the error names the line where they stand as well as the one where
  // the record began.
  const struct {
    const char* name;
    std::string jhf;
    std::string message;
  } cases[] = {
      {"far", "12345  1JZ\n12345  2!Z~R\n",
       "glyph 12345 (line 2, code !): point 93,9 lies outside -64..63"},
      {"many", many,
       "glyph 12345 (line 225) would be code 256, past 0xff: the file has 225 glyphs, a font "
       "holds 224 from 0x20"},
      {"short", "12345  5JZRR\n", "line 1: glyph 12345 has fewer vertices than its count of 5"},
      // A count that says less than the data: the rest is not dropped in silence.
      {"extra", "12345  2JZRRSSTT\n",
       "line 1: glyph 12345 has 4 characters more than its count of 2 vertices takes"},
      {"extra_later", "12345  1JZ\n12345  3JZRR\nSSTT\n",
       "line 3: glyph 12345 (begun on line 2) has 2 characters more than its count of 3 vertices "
       "takes"},
  };
  for (const auto& c : cases) {
    const std::string jhf = temp_text(std::string(c.name) + ".jhf", c.jhf);
    const std::string out = fixture::temp_dir() + "/" + c.name + "-hershey.skf";
    const fixture::Run r = strokefont({"import-hershey", jhf, "-o", out});
    EXPECT_EQ(r.status, 1) << c.name;
    EXPECT_EQ(r.err, "strokefont: " + jhf + ": " + c.message + "\n");
    EXPECT_FALSE(fixture::file_exists(out));
  }
}

// LF, CRLF and CR line ends make the same font.
TEST(Hershey, EveryKindOfLineEndReadsTheSame) {
  const std::string lf = "12345  1JZ\n12345  9MWRFRT RRYQZR[SZRY\n12345  6JZNFNM R\nVFVM\n";
  std::string crlf, cr;
  for (const char c : lf) {
    // CRLF needs two characters for one, so this branch yields strings; the CR form below swaps
    // one character for another.
    crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    cr += c == '\n' ? '\r' : c;
  }
  std::string first;
  for (const auto& [name, text] : {std::pair{"1", lf}, {"2", crlf}, {"3", cr}}) {
    const std::string jhf = temp_text(std::string("ends") + name + ".jhf", text);
    const std::string font = fixture::temp_dir() + "/ends" + name + ".skf";
    ASSERT_EQ(strokefont({"import-hershey", jhf, "-o", font}).status, 0) << name;
    // Code 0x22 comes from the third record, which runs on over a second line. Finding it shows
    // that this line end is recognised both between records and inside one.
    EXPECT_NE(fixture::run(kSkrib, {font}).out.find("Char 22 (\")"), std::string::npos) << name;
    std::string bytes = fixture::read_file(font);
    // The three inputs need different names, and the name is stored in the font, so its digit is
    // overwritten before the comparison. All other bytes must agree.
    bytes[bytes.find(std::string("ends") + name) + 4] = '#';  // the prefix text names the file
    // The first pass, with LF, sets the reference and compares equal to itself; the CRLF and CR
    // passes are measured against it.
    if (first.empty()) first = bytes;
    EXPECT_EQ(bytes, first) << name;
  }
}

// Takes each font through import, check, export and compile, in that order, as each step reads a
// file made earlier. Equal bytes at the end show that the JSON form loses nothing the importer
// wrote. Check may still print warnings, since those leave its status at 0.
TEST(Hershey, EveryInstalledFontImportsAndRoundTrips) {
  const std::vector<std::string> files = hershey_files();
  if (files.empty()) GTEST_SKIP() << "no Hershey fonts in " << kHersheyDir;
  for (const std::string& name : files) {
    const std::string base = fixture::temp_dir() + "/hershey-" + name;
    const fixture::Run imp =
        strokefont({"import-hershey", kHersheyDir + "/" + name, "-o", base + ".skf"});
    ASSERT_EQ(imp.status, 0) << name << ": " << imp.err;
    const fixture::Run chk = strokefont({"check", base + ".skf"});
    EXPECT_EQ(chk.status, 0) << name << ": " << chk.out;
    ASSERT_EQ(strokefont({"export", base + ".skf", "-o", base + ".json"}).status, 0) << name;
    ASSERT_EQ(strokefont({"compile", base + ".json", "-o", base + ".2.skf"}).status, 0) << name;
    EXPECT_EQ(fixture::read_file(base + ".skf"), fixture::read_file(base + ".2.skf")) << name;
  }
}

// ---- new ------------------------------------------------------------------------------------

// A new font's options out of their limits are the subcommand's errors, as every other option's
// are, and leave no file; its guide lines may stand anywhere on the grid a stroke reaches, and
// nowhere else.
TEST(New, LinesOnTheGridAndOptionErrorsAsTheSubcommands) {
  // The first case puts base and descender on the same line at -64, which is allowed, while the
  // last puts cap and base together at 0, which is not. In the --base 64 case the cap is also
  // below the base, yet the range error must be the one reported.
  const struct {
    std::vector<std::string> args;
    std::string first_line;  // empty: made
  } cases[] = {
      {{"--cap", "63", "--base", "-64", "--dec", "-64"}, ""},
      {{"--cap", "70"}, "strokefont new: --cap: 70 is outside -64..63"},
      {{"--dec", "-65"}, "strokefont new: --dec: -65 is outside -64..63"},
      {{"--base", "64", "--cap", "63"}, "strokefont new: --base: 64 is outside -64..63"},
      {{"--first", "0xc0"},
       "strokefont new: --first: 0xc0 lies above 0x7f, the highest first code"},
      {{"--first", "B", "--last", "A"}, "strokefont new: --last: A lies below the first code B"},
      {{"--cap", "0", "--base", "0"},
       "strokefont new: --cap: the lines must stand cap above base, base not below descender"},
  };
  for (const auto& c : cases) {
    // Names the case by its first option and value, so each entry needs at least two arguments.
    SCOPED_TRACE(c.args.front() + " " + c.args[1]);
    const std::string font = fixture::temp_dir() + "/new-lines.skf";
    // All cases share one path, and the first leaves a font there. Without the removal, the later
    // checks that no file was made would find that one.
    std::remove(font.c_str());
    std::vector<std::string> args = {"new", font};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const fixture::Run r = strokefont(args);
    if (c.first_line.empty()) {
      EXPECT_EQ(r.status, 0) << r.err;
      const fontfile::LoadedFont f = fixture::load_font(font);
      EXPECT_TRUE(f.within_limits());
      // These values belong to the single successful entry, so another one with different lines
      // would need its own expectations.
      EXPECT_EQ(f.header.org_to_cap, 63);
      EXPECT_EQ(f.header.org_to_dec, -64);
      continue;
    }
    EXPECT_EQ(r.status, 1);
    // Compares the first line only and leaves any text after it open. If there is no line break,
    // find gives npos and substr takes the whole message.
    EXPECT_EQ(r.err.substr(0, r.err.find('\n')), c.first_line);
    EXPECT_FALSE(fixture::file_exists(font));
  }
}

}  // namespace
