// The built skrib command, run on small fixture fonts: whole standard output, output file,
// standard error and exit status.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <optional>

#include <string>

#include "bench/worst_font.h"
#include "support/fixture.h"
#include "support/run.h"

namespace {

using fixture::Bytes;
using fixture::Font;

// SKRIB_BINARY and SKRIB_VERSION are macros that have to be string literals, since the version is
// joined to neighbouring literals below. The build has to define both.
const std::string kSkrib = SKRIB_BINARY;

// Runs the command to its end and hands back status, output and error text. Tests that redirect
// standard output call fixture::run with their own options instead.
fixture::Run skrib(const std::vector<std::string>& args, const std::vector<std::string>& env = {}) {
  fixture::RunOptions options;
  options.extra_env = env;
  return fixture::run(kSkrib, args, options);
}

// Compared whole, so a change of spacing or wording in the usage text has to be made here too.
constexpr char kUsage[] = "Dump Font File (skrib " SKRIB_VERSION
                          ": a second file name receives the two value lines)\n\n"
                          "Usage is:  SKRIB [font file name] \n";

// The two value lines stand apart from the rest of the report because they move: with one argument
// they appear inside the records, with two they make up the entire output file.
constexpr char kPrefixSize[] =
    "Prefix Size                                         0080h  (   128. )\n";
constexpr char kFontSize[] =
    "Font Size                                           0000h  (     0. )\n";

// The report of the fixture prefix and header records, up to the offset table's first line.
std::string records(const std::string& first_hex, int nchrs, bool value_lines = true) {
  // The explicit std::string makes the following + a string concatenation; two literals cannot be
  // added. The bases are hexadecimal: the prefix takes 0x80 bytes and the header 0x10, so the
  // offset table starts at 0x90, which is byte 144. The text ends behind the table's first line,
  // and callers append whatever follows it.
  return std::string(
             "Prefix Record   File Base: 0\n\n"
             "Text:\n\nT\n") +
         (value_lines ? kPrefixSize : "") + "Prefix Name: NAME\n" + (value_lines ? kFontSize : "") +
         "Revision:    1.0\n"
         "VRX Version: 1.0\n"
         "\n"
         "Header Record   File Base: 80\n"
         "\n"
         "Signature:    S\n"
         "# Characters: " +
         std::to_string(nchrs) +
         ".\n"
         "First Char:   " +
         first_hex +
         "\n"
         "Definition Offset:   0077\n"
         "Scanable Font:       No\n"
         "Origin to Cap  Height: 40\n"
         "Origin to Base Height: 0\n"
         "Origin to Dec  Height: -10\n"
         "Header Name: ABCD\n"
         "\n"
         "Offset Table    File Base: 90\n";
}

// The name is used as given, so a second font written under the same name in one test takes the
// place of the first. Each run must therefore be over before the next write.
std::string temp_font(const std::string& name, const Font& f) {
  return fixture::write_temp(name, f.bytes());
}

// The first worked example: codes 0x55 to 0x57, 0x56 without a definition.
Font worked_example_one() {
  // Each stroke is two bytes. The low seven bits of each are a signed coordinate, x first and then
  // y; the top bit of the first byte is the opcode's high bit and that of the second its low bit.
  // So 0x80, 0x0a is opcode 2 at (0, 10), and 0x86, 0x8a is opcode 3 at (6, 10). The five words of
  // 0x55 fill ten bytes, hence 0x000a for 0x57.
  Font f;
  f.first = 0x55;
  f.offsets = {0x0000, 0x0000, 0x000a};
  f.widths = {8, 8, 10};
  f.area = {0x80, 0x0a, 0x80, 0x80, 0x86, 0x80, 0x86, 0x8a, 0x00, 0x00, 0x80,
            0x0a, 0x82, 0x80, 0x84, 0x86, 0x86, 0x80, 0x88, 0x8a, 0x00, 0x00};
  return f;
}

// The table bases follow from three codes: 0x90 plus three 2-byte offsets is 0x96, plus three
// 1-byte widths is 0x99. Code 0x56 is in the offset table but not in the listing, because an
// offset of 0 counts as a definition for the first code alone.
const std::string kWorkedOneTail =
    "\n"
    " U (55) : 0000  V (56) : 0000  W (57) : 000a \n"
    "\n"
    "Width Table File Base:  96\n"
    "Stroke Table File Base: 99\n"
    "\n"
    "\n"
    "Stroke Information\n"
    "\n"
    "Char 55 (U)    Offset: 0000   Width: 8       Stroke Count: 5\n"
    "    0 : OpCode: Move To (2)   X:    0   Y:   10\n"
    "    1 : OpCode: Line To (3)   X:    0   Y:    0\n"
    "    2 : OpCode: Line To (3)   X:    6   Y:    0\n"
    "    3 : OpCode: Line To (3)   X:    6   Y:   10\n"
    "    4 : OpCode: End     (0)   X:    0   Y:    0\n"
    "Char 57 (W)    Offset: 000a   Width: 10      Stroke Count: 6\n"
    "    0 : OpCode: Move To (2)   X:    0   Y:   10\n"
    "    1 : OpCode: Line To (3)   X:    2   Y:    0\n"
    "    2 : OpCode: Line To (3)   X:    4   Y:    6\n"
    "    3 : OpCode: Line To (3)   X:    6   Y:    0\n"
    "    4 : OpCode: Line To (3)   X:    8   Y:   10\n"
    "    5 : OpCode: End     (0)   X:    0   Y:    0\n";

TEST(Arguments, WrongCountGivesTheUsage) {
  // One argument or two are accepted, so the cases are the counts on either side: none and three.
  // The named files need not exist, as the count is refused before a file matters.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{}, std::vector<std::string>{"a.skf", "b.txt", "c.txt"}}) {
    const fixture::Run r = skrib(args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, kUsage);
  }
}

TEST(Arguments, HelpAndVersionAloneGoToStandardOutput) {
  const fixture::Run help = skrib({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.err, "");
  // rfind with position 0 can match only at the start, so this asks whether the help text begins
  // with the name and version, without searching the rest.
  EXPECT_EQ(help.out.rfind("skrib " SKRIB_VERSION ": ", 0), 0u) << help.out;
  EXPECT_NE(help.out.find("Usage: skrib FONT [OUTFILE]\n"), std::string::npos);
  const fixture::Run version = skrib({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "skrib " SKRIB_VERSION "\n");
  // Beside another argument they are file names, as any other word is.
  const fixture::Run two = skrib({"--help", "--version"});
  // With two arguments the first is taken as the font, so the error names --help and the run
  // fails.
  EXPECT_EQ(two.status, 1);
  EXPECT_EQ(two.err, "\nLumivex: Can not open input file --help.\n");
}

TEST(Files, FontThatCannotBeOpened) {
  const std::string missing = fixture::temp_dir() + "/missing.skf";
  const std::string output = fixture::temp_dir() + "/never-made.txt";
  // Linux lets a folder be opened for reading, so a successful open alone does not make the input
  // usable. Both cases have to give the same message, and both have to fail before the output file
  // is created.
  for (const std::string& font : {missing, fixture::temp_dir()}) {  // absent, and a folder
    const fixture::Run r = skrib({font, output});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "\nLumivex: Can not open input file " + font + ".\n");
    EXPECT_FALSE(fixture::file_exists(output)) << "no output file is made for a missing font";
  }
}

TEST(Files, OutputThatCannotBeOpened) {
  // The font is good here, so the failure comes from the output path alone. The empty standard
  // output below shows that the output file is opened before the first line of the report is
  // written.
  const std::string font = temp_font("out-fail.skf", worked_example_one());
  const std::string output = fixture::temp_dir() + "/no-such-folder/out.txt";
  const fixture::Run r = skrib({font, output});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "\nLumivex: Can not open output file " + output + ".\n");
}

TEST(Files, OutputThatIsTheFontIsRefused) {
  const Font f = worked_example_one();
  const std::string font = temp_font("same.skf", f);
  const std::string hard = fixture::temp_dir() + "/same-hard.skf";
  const std::string soft = fixture::temp_dir() + "/same-soft.skf";
  // link and symlink fail when the new name exists already, so the temporary folder must not hold
  // these names from an earlier run.
  ASSERT_EQ(::link(font.c_str(), hard.c_str()), 0);
  ASSERT_EQ(::symlink(font.c_str(), soft.c_str()), 0);
  const std::string dotted = fixture::temp_dir() + "/./same.skf";
  // The four paths differ as text but lead to one file, so comparing names would catch only the
  // first. The check also has to come before the output is opened for writing, because that would
  // empty the font.
  for (const std::string& output : {font, hard, soft, dotted}) {
    const fixture::Run r = skrib({font, output});
    EXPECT_EQ(r.status, 1) << output;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "\nLumivex: Output file " + output + " is the font file itself.\n");
    const Bytes bytes = f.bytes();
    EXPECT_EQ(fixture::read_file(font), std::string(bytes.begin(), bytes.end()))
        << "the font is untouched";
  }
}

// "skrib font.skf >> font.skf", by any path to the font, with or without an output file: refused
// before anything is opened or written, the font as it was.
TEST(Files, StandardOutputThatIsTheFontIsRefused) {
  const Font f = worked_example_one();
  const Bytes bytes = f.bytes();
  const std::string font = temp_font("stdout-same.skf", f);
  const std::string hard = fixture::temp_dir() + "/stdout-same-hard.skf";
  ASSERT_EQ(::link(font.c_str(), hard.c_str()), 0);
  const std::string values = fixture::temp_dir() + "/stdout-same-values.txt";
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{font}, std::vector<std::string>{hard, values}}) {
    fixture::RunOptions options;
    // Append mode matters to the test itself: opening the font with truncation would empty it
    // before the command started, and the comparison of its contents below would fail whatever the
    // command did.
    options.stdout_path = font;
    options.stdout_append = true;
    const fixture::Run r = fixture::run(kSkrib, args, options);
    EXPECT_EQ(r.status, 1) << args.size() << " arguments";
    // The message names the font as it was given on the command line, so in the second case it
    // shows the hard link and not the path that standard output was opened by.
    EXPECT_EQ(r.err, "\nLumivex: Standard output is the font file " + args[0] + " itself.\n");
    EXPECT_EQ(fixture::read_file(font), std::string(bytes.begin(), bytes.end()))
        << "the font is untouched";
    EXPECT_FALSE(fixture::file_exists(values)) << "no output file is made";
  }
}

TEST(Report, WorkedExampleOneWholeReport) {
  const std::string font = temp_font("worked1.skf", worked_example_one());
  const fixture::Run r = skrib({font});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, records("55", 3) + kWorkedOneTail);
}

TEST(Report, ValueLinesGoToTheOutputFile) {
  const std::string font = temp_font("two-args.skf", worked_example_one());
  const std::string output = fixture::temp_dir() + "/values.txt";
  {
    // Old text longer than nothing at all is needed here: if the file were opened for appending,
    // these words would still precede the value lines in the comparison below.
    std::FILE* old = std::fopen(output.c_str(), "w");  // an existing file is emptied
    std::fputs("old contents that must go away\n", old);
    std::fclose(old);
  }
  const fixture::Run r = skrib({font, output});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  // With an output file the two value lines leave the report, and no other line of it changes.
  EXPECT_EQ(r.out, records("55", 3, false) + kWorkedOneTail);
  EXPECT_EQ(fixture::read_file(output), std::string(kPrefixSize) + kFontSize);
}

TEST(Report, WorkedExampleTwoExtremes) {
  // Edge values of the signed fields. Widths are signed bytes: 0xf9 is -7, 0x7f is 127 and 0x80 is
  // -128. Coordinates have seven bits: 0x7f is -1, 0x40 is -64 and 0x3f is 63. The pair 0xc0, 0xc0
  // thus gives opcode 3 at (-64, -64), and 0x7f, 0x7f is an end word whose coordinates are still
  // printed.
  Font f;
  f.first = 0x20;
  f.offsets = {0x0000, 0x0002, 0x0000, 0x0004, 0x0008};
  f.widths = {0xf9, 0x00, 0x05, 0x7f, 0x80};
  f.area = {0x00, 0x00, 0x7f, 0x7f, 0x00, 0x80, 0x00, 0x00, 0xc0, 0xc0, 0x3f, 0x3f};
  const fixture::Run r = skrib({temp_font("worked2.skf", f)});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  // Code 0x20 is listed although its offset is 0, being the first code, while 0x22 with the same
  // offset is left out. Five codes put the width table at 0x90 + 10 = 0x9a and the strokes at
  // 0x9f.
  EXPECT_EQ(r.out, records("20", 5) +
                       "   (20) : 0000 \n"
                       " ! (21) : 0002  \" (22) : 0000  # (23) : 0004  $ (24) : 0008 \n"
                       "\n"
                       "Width Table File Base:  9a\n"
                       "Stroke Table File Base: 9f\n"
                       "\n\nStroke Information\n\n"
                       "Char 20 ( )    Offset: 0000   Width: -7      Stroke Count: 1\n"
                       "    0 : OpCode: End     (0)   X:    0   Y:    0\n"
                       "Char 21 (!)    Offset: 0002   Width: 0       Stroke Count: 1\n"
                       "    0 : OpCode: End     (0)   X:   -1   Y:   -1\n"
                       "Char 23 (#)    Offset: 0004   Width: 127     Stroke Count: 2\n"
                       "    0 : OpCode: Do Scan (1)   X:    0   Y:    0\n"
                       "    1 : OpCode: End     (0)   X:    0   Y:    0\n"
                       "Char 24 ($)    Offset: 0008   Width: -128    Stroke Count: 2\n"
                       "    0 : OpCode: Line To (3)   X:  -64   Y:  -64\n"
                       "    1 : OpCode: End     (0)   X:   63   Y:   63\n");
}

// Fonts whose every code points at one shared end word behind a leading word, so that only the
// offset table and the character lines differ between them.
Font shared_definition(uint8_t first, size_t n) {
  // The offset is 2 and not 0 because a later code with offset 0 is left out of the listing. The
  // word in front, 0x80, 0x80, is a Line To at (0, 0), so a listing that started too early would
  // show one stroke too many.
  Font f;
  f.first = first;
  f.offsets.assign(n, 0x0002);
  f.area = {0x80, 0x80, 0x00, 0x00};
  return f;
}

TEST(Report, OffsetTableRows) {
  struct Case {
    uint8_t first;
    std::vector<uint16_t> offsets;
    std::string rows;  // the offset table section behind its first line
  };
  // A row breaks in front of each code that leaves 1 when divided by 4, wherever the table starts.
  // From 0x30 the first row holds one entry, as 0x31 is 4 * 12 + 1; from 0x21 the break comes at
  // once and gives an empty line. Codes below 0x20 and code 0x7f show as a dot, while 0x20 shows
  // as itself.
  const Case cases[] = {
      {0x30,
       {0x0000, 0x0012, 0x0030, 0x0046, 0x005c, 0x0078},
       " 0 (30) : 0000 \n"
       " 1 (31) : 0012  2 (32) : 0030  3 (33) : 0046  4 (34) : 005c \n"
       " 5 (35) : 0078 "},
      {0x20,
       {2, 2, 2, 2, 2, 2},
       "   (20) : 0002 \n ! (21) : 0002  \" (22) : 0002  # (23) : 0002  $ (24) : 0002 \n % (25) : "
       "0002 "},
      {0x21,
       {2, 2, 2, 2, 2},
       "\n ! (21) : 0002  \" (22) : 0002  # (23) : 0002  $ (24) : 0002 \n % (25) : 0002 "},
      {0x1d, {2, 2, 2, 2}, "\n . (1d) : 0002  . (1e) : 0002  . (1f) : 0002    (20) : 0002 "},
      {0x7d, {2, 2, 2}, "\n } (7d) : 0002  ~ (7e) : 0002  . (7f) : 0002 "},
  };
  for (const Case& c : cases) {
    Font f = shared_definition(c.first, c.offsets.size());
    f.offsets = c.offsets;
    // The highest offset used above is 0x78, so 0x80 bytes cover each definition in full and no
    // code runs past the end of the file, which would change the status from 0 to 2.
    f.area.assign(0x80, 0x00);  // end words everywhere
    const fixture::Run r = skrib({temp_font("rows.skf", f)});
    char first_hex[3];
    std::snprintf(first_hex, sizeof first_hex, "%02x", c.first);
    const std::string want_head = records(first_hex, static_cast<int>(c.offsets.size())) + c.rows +
                                  "\n\nWidth Table File Base:  ";
    // Only the start of the report is compared, up to the label of the width table. The base
    // behind it depends on the number of codes and is checked in other tests.
    EXPECT_EQ(r.out.substr(0, want_head.size()), want_head) << "first " << first_hex;
    EXPECT_EQ(r.status, 0);
  }
}

TEST(Report, NoCharacters) {
  // With no codes both tables are empty, so the two bases coincide with the offset table's own,
  // 0x90, and the listing has its heading and nothing more.
  Font f;
  f.first = 0x41;
  const fixture::Run r = skrib({temp_font("empty.skf", f)});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, records("41", 0) +
                       "\n\nWidth Table File Base:  90\n"
                       "Stroke Table File Base: 90\n"
                       "\n\nStroke Information\n\n");
}

TEST(Report, ControlCodesWrittenRaw) {
  // Eleven codes run from 0x00 to 0x0a. Code 0x00 starts at the leading word and so has two
  // strokes; 0x0a keeps offset 2 and has one.
  Font f = shared_definition(0x00, 11);
  // The first code is listed at offset 0; 0x01 to 0x09 are skipped.
  std::fill(f.offsets.begin(), f.offsets.end() - 1, 0);
  const fixture::Run r = skrib({temp_font("raw.skf", f)});
  EXPECT_EQ(r.status, 0);
  // The 20 is the length of the heading with its two line ends. The expected text adds the 0 byte
  // as a char, because a literal holding it would be cut off there when made into a string. Unlike
  // the offset table, the listing prints control codes as they are, even the line end of 0x0a.
  const std::string listing = r.out.substr(r.out.find("Stroke Information\n\n") + 20);
  EXPECT_EQ(listing, std::string("Char 00 (") + '\0' +
                         ")    Offset: 0000   Width: 0       Stroke Count: 2\n"
                         "    0 : OpCode: Line To (3)   X:    0   Y:    0\n"
                         "    1 : OpCode: End     (0)   X:    0   Y:    0\n"
                         "Char 0a (\n)    Offset: 0002   Width: 0       Stroke Count: 1\n"
                         "    0 : OpCode: End     (0)   X:    0   Y:    0\n");
}

TEST(Report, FirstCodeWithNonZeroOffset) {
  // The first code is allowed an offset of 0 but is not tied to it: here it starts at 2, so the
  // word in front is skipped and one stroke remains.
  Font f = shared_definition(0x41, 1);
  f.widths = {3};
  const fixture::Run r = skrib({temp_font("first-offset.skf", f)});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, records("41", 1) +
                       "\n A (41) : 0002 \n\n"
                       "Width Table File Base:  92\n"
                       "Stroke Table File Base: 93\n"
                       "\n\nStroke Information\n\n"
                       "Char 41 (A)    Offset: 0002   Width: 3       Stroke Count: 1\n"
                       "    0 : OpCode: End     (0)   X:    0   Y:    0\n");
}

TEST(Report, StrokeIndexesWidenTheirField) {
  Font f;
  f.first = 0x41;
  f.offsets = {0};
  // Cleared first so that the strokes begin at offset 0, whatever a new Font holds.
  f.area.clear();
  for (int k = 0; k < 1000; ++k) f.area.insert(f.area.end(), {0x81, 0x02});  // Move To 1, 2
  f.area.insert(f.area.end(), {0x00, 0x00});
  const fixture::Run r = skrib({temp_font("long.skf", f)});
  EXPECT_EQ(r.status, 0);
  // Takes the text from a position to the end of its line. Each search string below includes the
  // leading spaces, so that it starts at the line's beginning and the whole line can be compared.
  // The index has three places behind two spaces: 999 still fits, and 1000 pushes the rest of its
  // line one place to the right.
  const auto line = [&](size_t at) { return r.out.substr(at, r.out.find('\n', at) - at); };
  EXPECT_EQ(line(r.out.find("   99 :")), "   99 : OpCode: Move To (2)   X:    1   Y:    2");
  EXPECT_EQ(line(r.out.find("  100 :")), "  100 : OpCode: Move To (2)   X:    1   Y:    2");
  EXPECT_EQ(line(r.out.find("  999 :")), "  999 : OpCode: Move To (2)   X:    1   Y:    2");
  EXPECT_EQ(line(r.out.find("  1000 :")), "  1000 : OpCode: End     (0)   X:    0   Y:    0");
  EXPECT_NE(r.out.find("Stroke Count: 1001\n"), std::string::npos);
}

TEST(Report, FileEndingInsideTheOffsetTable) {
  Font f;
  f.first = 0x41;
  f.offsets = {0x0011, 0x0022, 0x0033};
  Bytes bytes = f.bytes();
  // The table starts at 144, so three bytes hold the first entry and half of the second. The
  // missing high byte reads as 0, giving 0x0022, and the third entry reads as 0x0000, which leaves
  // code 0x43 out of the listing. Both table bases stop at the end of the file, 0x93, instead of
  // the 0x96 and 0x99 that three codes would give.
  bytes.resize(144 + 3);  // the second entry keeps its low byte
  const fixture::Run r = skrib({fixture::write_temp("short.skf", bytes)});
  EXPECT_EQ(r.out, records("41", 3) +
                       "\n A (41) : 0011  B (42) : 0022  C (43) : 0000 \n\n"
                       "Width Table File Base:  93\n"
                       "Stroke Table File Base: 93\n"
                       "\n\nStroke Information\n\n"
                       "Char 41 (A)    Offset: 0011   Width: 0       Stroke Count: 0\n"
                       "Char 42 (B)    Offset: 0022   Width: 0       Stroke Count: 0\n");
  const std::string font = fixture::temp_dir() + "/short.skf";
  // The position in each warning is the stroke base plus the offset: 0x93 + 0x11 = 0xa4 and 0x93 +
  // 0x22 = 0xb5.
  EXPECT_EQ(r.err, "skrib: warning: " + font +
                       " at 0xa4: code 0x41: definition at offset 0x0011 lies at or past the end "
                       "of the file at 0x93; no strokes listed\n"
                       "skrib: warning: " +
                       font +
                       " at 0xb5: code 0x42: definition at offset 0x0022 lies at or past the end "
                       "of the file at 0x93; no strokes listed\n");
  // Status 2 means that the report was written to its end but with warnings, as distinct from 1
  // for a run that failed.
  EXPECT_EQ(r.status, 2);
}

TEST(Files, FontIsOpenedReadOnly) {
  const std::string font = temp_font("read-only.skf", worked_example_one());
  // Without write permission an attempt to open the font for reading and writing fails for an
  // ordinary user. Root passes such permission checks, so run as root this test would not notice
  // the difference.
  ASSERT_EQ(::chmod(font.c_str(), 0444), 0);
  const fixture::Run r = skrib({font});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
}

TEST(WriteFailures, FullDeviceIsAFailure) {
  const std::string font = temp_font("full.skf", worked_example_one());
  fixture::RunOptions to_full;
  // On Linux /dev/full opens normally and refuses each write for want of space, so the error shows
  // up only when data is written or flushed, not when the file is opened.
  to_full.stdout_path = "/dev/full";
  const fixture::Run as_stdout = fixture::run(kSkrib, {font}, to_full);
  EXPECT_EQ(as_stdout.status, 1);
  EXPECT_EQ(as_stdout.err, "\nLumivex: Can not write standard output: No space left on device.\n");
  const fixture::Run as_file = skrib({font, "/dev/full"});
  EXPECT_EQ(as_file.status, 1);
  EXPECT_EQ(as_file.err,
            "\nLumivex: Can not write output file /dev/full: No space left on device.\n");
  // A failure on the output file still sets the status to 1, but must not cost the user the report
  // on the other stream.
  EXPECT_EQ(as_file.out, records("55", 3, false) + kWorkedOneTail)
      << "standard output still gets its report";
}

TEST(WriteFailures, ClosedPipeEndsQuietly) {
  const std::string font = temp_font("pipe.skf", worked_example_one());
  fixture::RunOptions closed;
  closed.stdout_closed_pipe = true;
  const fixture::Run r = fixture::run(kSkrib, {font}, closed);
  // The run has to die of the signal, as other commands in a pipeline do, and not turn the failed
  // write into an error message.
  EXPECT_EQ(r.signal, SIGPIPE);
  EXPECT_EQ(r.err, "");
  // The output file holds its two value lines all the same, as "skrib FONT OUT | head" leaves it.
  const std::string output = fixture::temp_dir() + "/pipe-values.txt";
  // A process killed by a signal does not flush its stdio buffers. The value lines must therefore
  // have been handed to the system before the first write to the closed pipe.
  const fixture::Run with_file = fixture::run(kSkrib, {font, output}, closed);
  EXPECT_EQ(with_file.signal, SIGPIPE);
  EXPECT_EQ(fixture::read_file(output), std::string(kPrefixSize) + kFontSize);
}

// A report of some 50 MB, long enough that the listing's threads start when it goes into a file:
// codes 0x00 to 0x3f point two bytes apart into one definition of 16,000 words.
struct LongReport {
  Font font;
  std::string report;
};

// Builds the font and the report expected of it from one list of strokes, without using the
// command, so that the two can be checked against each other.
LongReport long_report() {
  constexpr int kCodes = 64, kWords = 16000;
  // The inverse of the decoding the report shows. Masking with 0x7f keeps seven bits of a negative
  // value, so -64 becomes 0x40. Opcode 2 at (1, 2) gives 0x01 | 0x80 | 0x0200 = 0x0281, stored low
  // byte first as 0x81, 0x02.
  const auto word = [](int opcode, int x, int y) {
    return static_cast<uint16_t>((x & 0x7f) | ((opcode >> 1) & 1) << 7 | (y & 0x7f) << 8 |
                                 (opcode & 1) << 15);
  };
  struct Stroke {
    int opcode, x, y;
  };
  std::vector<Stroke> strokes;
  // The opcode runs through 1, 2 and 3 and is never 0, so no word before the last one ends the
  // definition. x steps through -64 to 63 and y moves on every 128 words, which makes a misplaced
  // block of lines visible: word 130 is opcode 2 at (-62, -63).
  for (int w = 0; w + 1 < kWords; ++w)
    strokes.push_back({1 + w % 3, w % 128 - 64, (w / 128) % 128 - 64});
  strokes.push_back({0, 5, -7});  // the end word keeps its coordinates

  LongReport r;
  r.font.first = 0x00;
  for (int k = 0; k < kCodes; ++k) {
    // Offsets count bytes and a word has two, so code k starts at word k and lists 16,000 - k
    // strokes. Code 0x00 gets offset 0, which is allowed because it is the first.
    r.font.offsets.push_back(static_cast<uint16_t>(2 * k));
    r.font.widths.push_back(static_cast<uint8_t>(k));
  }
  for (const Stroke& s : strokes) {
    const uint16_t w = word(s.opcode, s.x, s.y);
    r.font.area.push_back(static_cast<uint8_t>(w & 0xff));
    r.font.area.push_back(static_cast<uint8_t>(w >> 8));
  }

  static const char* const kOp[4] = {"End    ", "Do Scan", "Move To", "Line To"};
  char line[128];
  r.report = records("00", kCodes);
  for (int k = 0; k < kCodes; ++k) {
    // The first code is 0x00, so k is the code itself and the row rule can be applied to it
    // directly.
    if (k % 4 == 1) r.report += '\n';
    std::snprintf(line, sizeof line, " %c (%02x) : %04x ", k >= 32 ? k : '.', k, 2 * k);
    r.report += line;
  }
  // For 64 codes the bases are 0x90 + 128 = 0x110 and 0x90 + 192 = 0x150.
  std::snprintf(
      line, sizeof line,
      "\n\nWidth Table File Base:  %x\nStroke Table File Base: %x\n\n\nStroke Information\n\n",
      0x90 + 2 * kCodes, 0x90 + 3 * kCodes);
  r.report += line;
  for (int k = 0; k < kCodes; ++k) {
    // Code 0x00 is written raw: the line holds a 0 byte.
    const int n = std::snprintf(line, sizeof line,
                                "Char %02x (%c)    Offset: %04x   Width: %-5d   Stroke Count: %d\n",
                                k, k, 2 * k, k, kWords - k);
    // Appended by its length, because += on a char array would stop at that 0 byte and lose the
    // rest of the line.
    r.report.append(line, static_cast<size_t>(n));
    for (int j = 0; j < kWords - k; ++j) {
      // Stroke j of code k is word k + j of the shared list; the last one is always word 15,999,
      // the end word.
      const Stroke& s = strokes[static_cast<size_t>(k + j)];
      std::snprintf(line, sizeof line, "  %3d : OpCode: %s (%d)   X: %4d   Y: %4d\n", j,
                    kOp[s.opcode], s.opcode, s.x, s.y);
      r.report += line;
    }
  }
  return r;
}

TEST(LongReport, WrittenWholeAndInOrder) {
  const LongReport want = long_report();
  // Guards the fixture: the report comes to about 50.4 million bytes against the 50,331,648 asked
  // for here, so even slightly fewer codes or words would trip this.
  ASSERT_GT(want.report.size(), size_t{48} << 20);
  const fixture::Run r = skrib({temp_font("long-report.skf", want.font)});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  // Sizes are compared first, and the contents through EXPECT_TRUE, so that a difference does not
  // make the test framework print two texts of 50 MB.
  ASSERT_EQ(r.out.size(), want.report.size());
  EXPECT_TRUE(r.out == want.report) << "the reports differ";
}

TEST(LongReport, WriteFailuresAreFailures) {
  // The outcome must not depend on the length of the report: status, message and signal are the
  // same as for the short font in the WriteFailures tests.
  const std::string font = temp_font("long-fail.skf", long_report().font);
  fixture::RunOptions to_full;
  to_full.stdout_path = "/dev/full";
  const fixture::Run full = fixture::run(kSkrib, {font}, to_full);
  EXPECT_EQ(full.status, 1);
  EXPECT_EQ(full.err, "\nLumivex: Can not write standard output: No space left on device.\n");

  fixture::RunOptions closed;
  closed.stdout_closed_pipe = true;
  const fixture::Run pipe = fixture::run(kSkrib, {font}, closed);
  EXPECT_EQ(pipe.signal, SIGPIPE);
  EXPECT_EQ(pipe.err, "");
}

#if SKRIB_SANITIZED
// GTEST_SKIP returns from the function it stands in, so this has to be used directly in the body
// of a test; in a helper it would leave only the helper.
#define SKIP_UNDER_SANITIZERS() GTEST_SKIP() << "the sanitizers' allocator cannot be interposed"
#else
#define SKIP_UNDER_SANITIZERS() (void)0
#endif

TEST(OutOfMemory, StrokeBufferAllocationFails) {
  SKIP_UNDER_SANITIZERS();
  const Font f = worked_example_one();
  const std::string font = temp_font("oom-buffer.skf", f);
  // The allocation to fail is picked by its size, that of the whole font file, so a change in how
  // much the command asks for needs a change here.
  const fixture::Run r = skrib(
      {font},
      {"LD_PRELOAD=" FAILALLOC_LIB, "SKRIB_FAIL_MALLOC_SIZE=" + std::to_string(f.bytes().size())});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "Lumivex: Not Enough Memory to load Font.\n\n");
  // The offset table is already out when the buffer is refused; the text stops right behind its
  // last entry, without the line end that would follow.
  EXPECT_EQ(r.out, records("55", 3) + "\n U (55) : 0000  V (56) : 0000  W (57) : 000a ");
}

TEST(OutOfMemory, StrokeArrayAllocationFails) {
  SKIP_UNDER_SANITIZERS();
  const std::string font = temp_font("oom-strokes.skf", worked_example_one());
  // The definition of 0x57 has six words; that of 0x55 five.
  const fixture::Run r = skrib({font}, {"LD_PRELOAD=" FAILALLOC_LIB, "SKRIB_FAIL_CALLOC_COUNT=6"});
  EXPECT_EQ(r.status, 100);
  EXPECT_EQ(r.err, "TRIDOK: Out of memory decoding font\n");
  // The expected output is cut 15 characters into the line of code 0x57, which is the length of
  // "Char 57 (W)" and four spaces. That part is written before the stroke array is asked for, and
  // the rest of the line after it.
  const std::string want = records("55", 3) + kWorkedOneTail;
  EXPECT_EQ(r.out, want.substr(0, want.find("Char 57 (W)    ") + 15));
}

}  // namespace

// In a report long enough to be listed by worker threads, the failure still ends the listing at
// the character whose array failed, with everything before it written.
TEST(OutOfMemory, StrokeArrayAllocationFailsInALongReport) {
  SKIP_UNDER_SANITIZERS();
  // Each code in this font has a different number of strokes, 16,000 down to 15,937, so a count of
  // 15,960 picks out code 0x28 and no other.
  const LongReport want = long_report();
  const std::string font = temp_font("oom-long.skf", want.font);
  // Code 0x28 lists 16,000 - 40 strokes, behind some 640,000 lines: the workers have started.
  const fixture::Run r =
      skrib({font}, {"LD_PRELOAD=" FAILALLOC_LIB, "SKRIB_FAIL_CALLOC_COUNT=15960"});
  EXPECT_EQ(r.status, 100);
  EXPECT_EQ(r.err, "TRIDOK: Out of memory decoding font\n");
  // The character of code 0x28 is itself an opening parenthesis, hence the two in a row. The
  // output must end right behind this text, with nothing that a worker had prepared for later
  // codes.
  const std::string head = "Char 28 (()    ";
  const size_t at = want.report.find(head);
  ASSERT_NE(at, std::string::npos);
  EXPECT_TRUE(r.out == want.report.substr(0, at + head.size())) << "the output differs";
}

// The listing's threads start only where they pay: into a file, on a listing of some 500,000
// lines or more. One that cannot start leaves its work to those that did, or to the main thread:
// the report is the same whatever starts.
TEST(ListingThreads, StartOnlyIntoAFileOnALongListingAndAreNeverNeeded) {
  SKIP_UNDER_SANITIZERS();
  const LongReport want = long_report();
  const std::string font = temp_font("threads.skf", want.font);
  const std::string small = temp_font("threads-small.skf", worked_example_one());
  const std::string small_report = records("55", 3) + kWorkedOneTail;
  // The font and report are pointers to the strings above, which outlive the table, so the long
  // report is not copied for each case.
  struct Case {
    const char* name;
    const std::string* font;
    const std::string* report;
    bool into_a_pipe;
    const char* fail_from;  // the thread start that fails first, "0" for none
    // Counts attempts, including one that fails. After a failure no further start is tried, so
    // failing from the first gives 1 and failing from the second gives 2.
    size_t starts;          // thread starts asked for
  };
  const Case cases[] = {
      {"into a file", &font, &want.report, false, "0", 2},
      {"the second thread cannot start", &font, &want.report, false, "2", 2},
      {"no thread can start", &font, &want.report, false, "1", 1},
      {"into a pipe", &font, &want.report, true, "0", 0},
      {"a short listing into a file", &small, &small_report, false, "0", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Removed before each run, because a case that starts no thread leaves no log of its own and
    // would otherwise be judged by the one before it.
    const std::string log = fixture::temp_dir() + "/threads.log";
    ::unlink(log.c_str());
    fixture::RunOptions options;
    options.extra_env = {"LD_PRELOAD=" FAILALLOC_LIB,
                         std::string("SKRIB_FAIL_THREAD_FROM=") + c.fail_from,
                         "SKRIB_THREAD_LOG=" + log};
    // The shell receives the command as $0 and the font as $1, so neither path needs quoting. A
    // pipeline's status is that of its last command, here cat, so in that case the comparison of
    // the report is what shows whether skrib did its work.
    const fixture::Run r =
        c.into_a_pipe
            ? fixture::run("/bin/sh", {"-c", "\"$0\" \"$1\" | cat", kSkrib, *c.font}, options)
            : fixture::run(kSkrib, {*c.font}, options);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(r.out == *c.report) << "the reports differ";
    // No log at all stands for no thread starts; otherwise there is one line for each.
    const std::string started = fixture::file_exists(log) ? fixture::read_file(log) : "";
    EXPECT_EQ(static_cast<size_t>(std::count(started.begin(), started.end(), '\n')), c.starts);
  }
}

// The whole standard output of skrib on a font, hashed as it streams past (the report of a long
// hostile file runs to hundreds of megabytes), with the address space limited in the child.
struct Hashed {
  // Comparable only within one run of this test program, since std::hash need not give the same
  // values in another.
  uint64_t hash = 14695981039346656037ull;
  size_t bytes = 0;
  // Stays -1 when the pipe cannot be made, and is set to -1 when the child dies of a signal, so
  // neither can be taken for an exit status.
  int status = -1;
};

Hashed hashed_report(const std::string& font, std::optional<rlim_t> address_space) {
  Hashed h;
  int fds[2];
  if (pipe(fds) != 0) return h;
  const pid_t pid = fork();
  if (pid == 0) {
    // Set between fork and exec, so that the limit binds the command and not the test program; it
    // carries over the exec.
    if (address_space) {
      const rlimit lim{*address_space, *address_space};
      setrlimit(RLIMIT_AS, &lim);
    }
    dup2(fds[1], STDOUT_FILENO);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDERR_FILENO);
    close(fds[0]);
    close(fds[1]);
    execl(kSkrib.c_str(), kSkrib.c_str(), font.c_str(), static_cast<char*>(nullptr));
    // Reached only if the exec fails. _exit leaves out the exit handlers and buffered output
    // copied from the test program, and 127 matches none of the statuses the tests expect.
    _exit(127);
  }
  // The parent's copy of the write end has to go, or the reads below would never see the end of
  // the stream.
  close(fds[1]);
  // Hashed in whole blocks, so that the hash does not depend on how the reads fall.
  std::string block(1 << 20, '\0');
  size_t filled = 0;
  auto mix = [&](size_t n) {
    h.hash = (h.hash ^ std::hash<std::string_view>{}(std::string_view(block.data(), n))) *
             1099511628211ull;
  };
  for (ssize_t n; (n = read(fds[0], block.data() + filled, block.size() - filled)) > 0;) {
    filled += static_cast<size_t>(n);
    h.bytes += static_cast<size_t>(n);
    // A full block is mixed in and started afresh. Without the reset the next read would ask for 0
    // bytes, get 0 and look like the end of the output.
    if (filled == block.size()) {
      mix(filled);
      filled = 0;
    }
  }
  // The last, partly filled block. For an output that is an exact multiple of 1 MiB this mixes in
  // an empty one, which is the same for equal outputs.
  mix(filled);
  close(fds[0]);
  int status = 0;
  // Waited for only after the stream has been read to its end: a child with more to write than the
  // pipe holds would block, and neither side would go on.
  waitpid(pid, &status, 0);
  h.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return h;
}

TEST(LongHostileFile, MemoryStaysBoundedByTheFileNotByTheCodes) {
  SKIP_UNDER_SANITIZERS();
  // 256 codes whose definitions all run to the end of a 256 KB file: kept to the end, their
  // stroke arrays would take some 200 MB.
  const std::vector<uint8_t> bytes = bench::worst_font(256 * 1024, false);
  const std::string font = fixture::write_temp("hostile.skf", Bytes(bytes.begin(), bytes.end()));
  // The run without a limit supplies the size and hash that the limited one must match, so the 48
  // MB may not be kept to by shortening the report.
  const Hashed free_run = hashed_report(font, std::nullopt);
  ASSERT_EQ(free_run.status, 2);
  EXPECT_GT(free_run.bytes, 200'000'000u);
  const Hashed limited = hashed_report(font, rlim_t{48} << 20);
  EXPECT_EQ(limited.status, 2) << "ran out of 48 MB of address space";
  EXPECT_EQ(limited.bytes, free_run.bytes);
  EXPECT_EQ(limited.hash, free_run.hash);
}

TEST(LongHostileFile, EachDefinitionIsListedOnlyAsFarAsOneWithinTheLimitsReaches) {
  SKIP_UNDER_SANITIZERS();
  // The same 256 codes running to the end of 256 KB and of 2 MB: listed in full, the longer
  // file's report would be 13.7 GB. Each definition is listed to 32767 strokes in both.
  const std::vector<uint8_t> small = bench::worst_font(256 * 1024, false);
  const std::vector<uint8_t> large = bench::worst_font(2 * 1024 * 1024, false);
  const std::string small_font =
      fixture::write_temp("long-small.skf", Bytes(small.begin(), small.end()));
  const std::string large_font =
      fixture::write_temp("long-large.skf", Bytes(large.begin(), large.end()));
  const Hashed a = hashed_report(small_font, std::nullopt);
  const Hashed b = hashed_report(large_font, std::nullopt);
  EXPECT_EQ(a.status, 2);
  EXPECT_EQ(b.status, 2);
  // With an index of five digits a stroke line takes 50 bytes, so 60 for each of the 256 * 32767
  // strokes leaves room for the headings and still lies far below a full listing.
  EXPECT_LT(b.bytes, 256u * 32767u * 60u);
  // Both files have 256 codes and so the same table bases, and nothing on standard output tells
  // the file's length. That is why the two reports can be equal to the byte.
  EXPECT_EQ(a.bytes, b.bytes);
  EXPECT_EQ(a.hash, b.hash);

  // hashed_report discards standard error, so the warnings need a run of their own. The report
  // goes to /dev/null to keep its hundreds of megabytes out of memory.
  fixture::RunOptions to_null;
  to_null.stdout_path = "/dev/null";
  const fixture::Run r = fixture::run(kSkrib, {large_font}, to_null);
  const std::string said = "skrib: warning: " + large_font +
                           " at 0x390: code 0x00: definition runs on past 32767 strokes, more "
                           "than one within the limits can hold; it and every such definition "
                           "after it are listed only that far\n";
  const size_t at = r.err.find(said);
  ASSERT_NE(at, std::string::npos) << r.err.substr(0, 400);
  // The notice about the limit is given once, for the first definition that passes it, and not
  // again for the codes after it.
  EXPECT_EQ(r.err.find("runs on past", at + said.size()), std::string::npos);
  // Every code's own warning counts the strokes listed, not those to the end of the file.
  const size_t words = (large.size() - 0x390) / 2;
  for (const int code : {0x00, 0x80, 0xff}) {
    char line[200];
    std::snprintf(line, sizeof line,
                  "code 0x%02x: definition has no end word before the end of the file at "
                  "0x200000; %zu strokes up to there, the first 32767 listed\n",
                  code, words - static_cast<size_t>(code));
    EXPECT_NE(r.err.find(line), std::string::npos) << line;
  }
  // Each definition here is far longer than the 32767 strokes listed, so no warning may claim that
  // the listing reached the end of the file.
  EXPECT_EQ(r.err.find("listed up to there"), std::string::npos);
}
