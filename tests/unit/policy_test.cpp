// Files outside the format's limits: each gets its one warning, status 2, and the report goes
// on around the problem.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dump/output.h"
#include "dump/report.h"
#include "fontfile/input.h"
#include "support/dumped.h"
#include "support/fixture.h"

namespace {

using fixture::Bytes;
using fixture::Font;

using fixture::dump_bytes;
using fixture::Dumped;

// The warning is stored without the "skrib: warning: bad.skf at " in front and the newline behind,
// which the test adds, so it begins with a file position. The lines are pieces of the report in
// printed order; a piece may stop short of a line's end or span several lines.
struct PolicyCase {
  const char* name;
  Bytes bytes;
  std::string warning;             // the whole of standard error
  std::vector<std::string> lines;  // report text that stands before and after the problem, in order
};

// The summary lists a case by its name.
void PrintTo(const PolicyCase& c, std::ostream* os) {
  *os << c.name;
}

class OutOfLimits : public testing::TestWithParam<PolicyCase> {};

// Standard error is compared as a whole, so a second warning fails the case just as a wrong one
// does. The report is only searched, so a case needs to name just the text its problem affects.
TEST_P(OutOfLimits, WarnsOnceAndReportsAroundTheProblem) {
  const PolicyCase& c = GetParam();
  const Dumped d = dump_bytes(c.bytes);
  EXPECT_EQ(d.status, dump::kStatusOutOfLimits);
  EXPECT_EQ(d.err, "skrib: warning: bad.skf at " + c.warning + "\n");
  size_t at = 0;
  for (const std::string& line : c.lines) {
    const size_t found = d.out.find(line, at);
    // A miss has to end the test here: npos plus the length would wrap round to a small index, and
    // later lines would be searched for from the wrong place.
    ASSERT_NE(found, std::string::npos) << "missing, or out of order: " << line << "\n" << d.out;
    // Searching on from behind the match keeps the order and stops one piece of text from meeting
    // two expected lines.
    at = found + line.size();
  }
  // This search starts from the beginning, not from the last match, because the expected lines may
  // already take in the heading: the last piece of NegativeNchrs ends with it.
  EXPECT_NE(d.out.find("\n\nStroke Information\n\n"), std::string::npos)
      << "the report is complete";
}

// Puts the given record in front of a font with one character, whose definition is a lone end
// word. Offsets and area are overwritten even in a font passed in; its other fields are kept.
Bytes with_prefix(Bytes prefix_bytes, Font f = {}) {
  f.prefix_bytes = std::move(prefix_bytes);
  f.offsets = {0};
  f.area = {0x00, 0x00};
  return f.bytes();
}

Bytes no_text_end() {
  return with_prefix(Bytes(128, 'x'));
}

Bytes text_end_at_120() {
  Bytes p(128, 'x');
  p[120] = 0x1a;
  // Clearing matters for byte 122, the high byte of header_size: left as 'x' (0x78) it would make
  // the size 0x7880 instead of the 0x0080, or 128, that the case expects.
  for (size_t k = 121; k < 128; ++k) p[k] = 0;
  p[121] = 0x80;  // header_size, low byte
  p[123] = 'N';   // font_name, the only two of its bytes inside the record
  p[124] = 'M';
  return with_prefix(p);
}

// Two codes from 0xfe end exactly at 0xff, so only the warning about the first code is due. The
// definitions overlap: 0xfe starts at 0 and has a Move To and the end word, 0xff starts at 2 and
// has that same end word alone, hence stroke counts 2 and 1.
Bytes first_above_7f() {
  Font f;
  f.first = 0xfe;
  f.offsets = {0x0000, 0x0002};
  f.widths = {5, 6};
  f.area = {0x83, 0x0a, 0x00, 0x00};
  return f.bytes();
}

// With no characters both tables are empty, so the offset table, the width table and the stroke
// area are all reported at 0x90.
Bytes negative_nchrs() {
  Font f;
  f.nchrs = -3;
  f.area = {0x00, 0x00};
  return f.bytes();
}

// The extra entry still takes up room in both tables, which the reported bases prove: 0x90 plus
// 131 offsets of two bytes is 0x196, and 131 widths of one byte more is 0x219. Skipping it while
// reading would shift the stroke area.
Bytes past_code_ff() {
  Font f;
  f.first = 0x7e;
  f.offsets.assign(131, 0x0002);  // codes 0x7e to 0x100: the last has no table entry
  f.offsets[0] = 0;
  f.widths.assign(131, 9);
  f.area = {0x00, 0x00, 0x00, 0x00};
  return f.bytes();
}

// Code 0x42 starts at 0xfffe, the last word an offset can reach within 64 KB, and its other two
// words lie beyond. All three must be listed, so the area cannot be cut at 65536 bytes. The file
// is 0x96 bytes of headers and tables plus 65540 of area, 65690 in all.
Bytes long_file() {
  Font f;
  f.offsets = {0x0000, 0xfffe};
  f.area.assign(0xfffe, 0x00);
  f.area.insert(f.area.end(), {0x81, 0x02, 0x81, 0x02, 0x00, 0x00});  // runs on past 64 KB
  return f.bytes();
}

// A font with the single code 0x41. Its area begins at 0x90 + 2 + 1 = 0x93, behind one offset and
// one width, so the file ends at 0x93 plus the size of the area: 0x95, 0x97 and 0x96 in the
// warnings of the three cases built with this.
Bytes one_definition(Bytes area, uint16_t offset = 0) {
  Font f;
  f.offsets = {offset};
  f.area = std::move(area);
  return f.bytes();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OutOfLimits,
    testing::Values(
        PolicyCase{"NoTextEnd",
                   no_text_end(),
                   "0x0: prefix record: no 0x1a byte ends the text; the FHEADER fields are read "
                   "as 0",
                   {"Text:\n\n" + std::string(128, 'x') + "\n",
                    "Prefix Size                                         0000h  (     0. )\n",
                    "Prefix Name: \n", "Revision:    0.0\n", "Signature:    S\n"}},
        PolicyCase{"TextEndPast115",
                   text_end_at_120(),
                   "0x78: prefix record: the first 0x1a byte is at index 120, behind index 115; "
                   "the FHEADER fields past the record are read as 0",
                   {"Text:\n\n" + std::string(120, 'x') + "\n",
                    "Prefix Size                                         0080h  (   128. )\n",
                    "Prefix Name: NM\n", "Revision:    0.0\n", "Header Record   File Base: 80\n"}},
        PolicyCase{"FirstAbove7f",
                   first_above_7f(),
                   "0x84: first: 0xfe is above 0x7f; the codes are counted from 0xfe unsigned",
                   {"First Char:   fffe\n", "\n . (fe) : 0000  . (ff) : 0002 ",
                    "Char fe (\xfe)    Offset: 0000   Width: 5       Stroke Count: 2\n",
                    "Char ff (\xff)    Offset: 0002   Width: 6       Stroke Count: 1\n"}},
        PolicyCase{"NegativeNchrs",
                   negative_nchrs(),
                   "0x81: nchrs: -3 is negative; the font is read as having no characters",
                   {"# Characters: -3.\n",
                    "Offset Table    File Base: 90\n\n\nWidth Table File Base:  90\n"
                    "Stroke Table File Base: 90\n\n\nStroke Information\n\n"}},
        PolicyCase{"PastCodeFF",
                   past_code_ff(),
                   "0x81: nchrs: 131 codes from 0x7e run past code 0xff by 1; their table "
                   "entries are read and not listed",
                   {"# Characters: 131.\n", " . (ff) : 0002 \n\nWidth Table File Base:  196\n",
                    "Stroke Table File Base: 219\n",
                    "Char ff (\xff)    Offset: 0002   Width: 9       Stroke Count: 1\n"}},
        PolicyCase{"FileOf64KOrMore",
                   long_file(),
                   "0x10000: file: 65690 bytes long, 65536 or more; the stroke area is loaded "
                   "whole, but offsets reach only its first 65536 bytes",
                   {"Char 42 (B)    Offset: fffe   Width: 0       Stroke Count: 3\n",
                    "    2 : OpCode: End     (0)   X:    0   Y:    0\n"}},
        PolicyCase{"OffsetPastTheArea",
                   one_definition({0x00, 0x00}, 0x0002),
                   "0x95: code 0x41: definition at offset 0x0002 lies at or past the end of the "
                   "file at 0x95; no strokes listed",
                   {"Stroke Table File Base: 93\n",
                    "Char 41 (A)    Offset: 0002   Width: 0       Stroke Count: 0\n"}},
        PolicyCase{"NoEndWord",
                   one_definition({0x83, 0x0a, 0x80, 0x80}),
                   "0x93: code 0x41: definition has no end word before the end of the file at "
                   "0x97; listed up to there, 2 strokes",
                   {"Char 41 (A)    Offset: 0000   Width: 0       Stroke Count: 2\n",
                    "    0 : OpCode: Move To (2)   X:    3   Y:   10\n",
                    "    1 : OpCode: Line To (3)   X:    0   Y:    0\n"}},
        PolicyCase{"EndWordCutInHalf",
                   one_definition({0x83, 0x0a, 0x00}),
                   "0x93: code 0x41: definition runs into a word that the end of the file at "
                   "0x96 cuts in half; listed up to there, 1 stroke",
                   {"Char 41 (A)    Offset: 0000   Width: 0       Stroke Count: 1\n",
                    "    0 : OpCode: Move To (2)   X:    3   Y:   10\n"}}),
    [](const auto& info) { return info.param.name; });

// The counterpart to the cases above: a well-formed font must give the complete status and not a
// single byte on standard error.
TEST(InsideTheLimits, NothingOnStandardError) {
  Font f;
  f.offsets = {0x0000, 0x0002};
  f.area = {0x00, 0x00, 0x83, 0x0a, 0x00, 0x00};
  const Dumped d = dump_bytes(f.bytes());
  EXPECT_EQ(d.status, dump::kStatusComplete);
  EXPECT_EQ(d.err, "");
}

TEST(InsideTheLimits, TablesAreSetAfreshForEachFont) {
  Font f;
  f.offsets = {0x0000, 0x0002};
  f.area = {0x00, 0x00, 0x83, 0x0a, 0x00, 0x00};
  fontfile::FontTables tables;
  dump_bytes(f.bytes(), "bad.skf", &tables);
  // Checks that the first font really filled the entry for 0x42; otherwise finding it empty after
  // the second font would prove nothing.
  ASSERT_EQ(tables.Stroke_Count[0x42], 2u);
  Font other;
  other.first = 0x30;
  other.offsets = {0x0000};
  other.area = {0x00, 0x00};
  // The same tables go in again with a font that has only code 0x30. Entries that it does not
  // write must be cleared, or strokes of the first font would turn up under the second.
  const Dumped d = dump_bytes(other.bytes(), "bad.skf", &tables);
  EXPECT_EQ(d.out.find("Char 42"), std::string::npos);
  EXPECT_EQ(tables.Stroke_Count[0x42], 0u);
  EXPECT_EQ(tables.Strokes[0x42], nullptr);
  EXPECT_EQ(tables.Offset[0x42], 0);
}

}  // namespace
