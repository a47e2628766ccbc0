// The font file model: records, tables and the reading steps.
#include <gtest/gtest.h>

#include <cerrno>
#include <numeric>

#include "bench/worst_font.h"
#include "fontfile/font.h"
#include "fontfile/input.h"
#include "fontfile/load.h"
#include "support/fixture.h"

namespace {

using fixture::Bytes;
using fontfile::FontTables;
using fontfile::MemoryInput;

// Checks the reading of a font file step by step: the 128-byte prefix, the 16-byte header, the
// offset and width tables, then the stroke area. The steps share one FontTables and one input
// whose position moves on with each read, so they must run in file order; load() does this for the
// table tests. Most input is built in memory, and further tests cover the input classes and the
// loading of a whole font at once.
Bytes prefix_from(Bytes head) {
  // Fills up with zeros to the full record; a longer head would be cut off at 128 bytes.
  head.resize(128, 0);
  return head;
}

TEST(Prefix, FieldsBehindTheFirstTextEnd) {
  FontTables t;
  // Numbers are stored low byte first: behind the 0x1a, 0x80 0x00 is 128, and 0x2c 0x01 is 0x012c,
  // or 300.
  const Bytes bytes = prefix_from({0x41, 0x42, 0x43, 0x1a, 0x80, 0x00, 0x41, 0x42, 0x43, 0x44, 0x2c,
                                   0x01, 0x01, 0x00, 0x01, 0x00});
  MemoryInput in(bytes.data(), bytes.size());
  fontfile::read_prefix(in, t);
  const fontfile::PrefixParts p = fontfile::split_prefix(t);
  EXPECT_EQ(p.text, "ABC");
  // Must hold before the optional is dereferenced on the next line.
  ASSERT_TRUE(p.text_end);
  EXPECT_EQ(*p.text_end, 3u);
  // After these two steps the record in t is no longer the raw bytes of the file.
  EXPECT_EQ(t.Prefix[3], 0) << "the 0x1a byte becomes the text's terminator";
  EXPECT_EQ(p.fields.header_size, 128);
  EXPECT_EQ(p.fields.font_name, (std::array<uint8_t, 4>{'A', 'B', 'C', 'D'}));
  EXPECT_EQ(p.fields.font_size, 300);
  EXPECT_EQ(p.fields.font_major, 1);
  EXPECT_EQ(p.fields.font_minor, 0);
  EXPECT_EQ(p.fields.min_major, 1);
  EXPECT_EQ(p.fields.min_minor, 0);
}

// One position of the 0x1a byte in a record otherwise full of 'x', with what the split should find
// there.
struct TextEndCase {
  const char* name;
  size_t at;             // index of the first 0x1a byte
  Bytes behind;          // bytes right behind it
  uint16_t header_size;  // expected
  size_t text_length;    // expected
  bool inside;           // FHEADER lies inside the record
};

// The summary lists a case by its name.
void PrintTo(const TextEndCase& c, std::ostream* os) {
  *os << c.name;
}

class PrefixTextEnd : public testing::TestWithParam<TextEndCase> {};

TEST_P(PrefixTextEnd, FindsTheFieldsWhereverTheTextEnds) {
  const TextEndCase& c = GetParam();
  // The filler is neither 0 nor 0x1a, so nothing ends the text before c.at.
  Bytes bytes(128, 'x');
  bytes[c.at] = 0x1a;
  // Bytes that would fall past the record are dropped, as the record is always 128 long.
  for (size_t k = 0; k < c.behind.size() && c.at + 1 + k < 128; ++k)
    bytes[c.at + 1 + k] = c.behind[k];
  FontTables t;
  MemoryInput in(bytes.data(), bytes.size());
  fontfile::read_prefix(in, t);
  const fontfile::PrefixParts p = fontfile::split_prefix(t);
  EXPECT_EQ(p.text.size(), c.text_length);
  EXPECT_EQ(p.fields.header_size, c.header_size);
  EXPECT_EQ(p.fields_inside(), c.inside);
}

// The fields take 12 bytes, so 115 is the last index at which they fit: 115 + 1 + 12 = 128. From
// index 126 only the low byte of header_size is left, at 127, and the value is 0x0099.
INSTANTIATE_TEST_SUITE_P(
    Cases, PrefixTextEnd,
    testing::Values(TextEndCase{"AtIndex0", 0, {0x80, 0x00}, 0x80, 0, true},
                    TextEndCase{"AtIndex115",
                                115,
                                {0x34, 0x12, 'N', 'A', 'M', 'E', 0, 0, 0, 0, 0, 0x7f},
                                0x1234,
                                115,
                                true},
                    // A second 0x1a byte, here the low byte of header_size, is ordinary data.
                    TextEndCase{"SecondTextEndInFields", 5, {0x1a, 0x00}, 0x1a, 5, true},
                    // Past index 115 the fields run out of the record: what is missing reads as 0.
                    TextEndCase{"AtIndex126", 126, {0x99}, 0x0099, 126, false}),
    [](const auto& info) { return info.param.name; });

TEST(Prefix, WithoutTextEnd) {
  Bytes bytes(128, 'x');
  bytes[40] = 0;  // the text ends at the first 0 byte
  FontTables t;
  MemoryInput in(bytes.data(), bytes.size());
  fontfile::read_prefix(in, t);
  const fontfile::PrefixParts p = fontfile::split_prefix(t);
  EXPECT_FALSE(p.text_end);
  EXPECT_FALSE(p.fields_inside());
  EXPECT_EQ(p.text.size(), 40u);
  // Without a 0x1a byte the fields are not looked for: they read as 0, though the record is full
  // of 'x'.
  EXPECT_EQ(p.fields.header_size, 0);

  Bytes no_zero(128, 'x');  // nor a 0 byte: the text stops at the end of the record
  MemoryInput in2(no_zero.data(), no_zero.size());
  FontTables t2;
  fontfile::read_prefix(in2, t2);
  // Only the record's length stops the text here, so its size may not rest on finding a
  // terminator.
  EXPECT_EQ(fontfile::split_prefix(t2).text.size(), 128u);
}

TEST(Header, EveryFieldAtItsPosition) {
  // Exactly 16 bytes, the size of the array they are copied into. The heights are signed: 0x28 is
  // 40, but 0xf6 is 246 - 256 = -10.
  const Bytes bytes{0x53, 0x03, 0x00, 0x00, 0x41, 0x77, 0x00, 0x00,
                    0x28, 0x00, 0xf6, 0x41, 0x42, 0x43, 0x44, 0x00};
  std::array<uint8_t, 16> raw{};
  std::copy(bytes.begin(), bytes.end(), raw.begin());
  const fontfile::HEADER h = fontfile::parse_header(raw);
  EXPECT_EQ(h.sig, 'S');
  EXPECT_EQ(h.nchrs, 3);
  EXPECT_EQ(h.mystery, 0);
  EXPECT_EQ(h.first, 0x41);
  EXPECT_EQ(h.cdefs, 0x0077);
  EXPECT_EQ(h.scan_flag, 0);
  EXPECT_EQ(h.org_to_cap, 40);
  EXPECT_EQ(h.org_to_base, 0);
  EXPECT_EQ(h.org_to_dec, -10);
  EXPECT_EQ(h.fntname, (std::array<int8_t, 4>{'A', 'B', 'C', 'D'}));
  EXPECT_EQ(h.unused, 0);
}

// Reads a whole font through every step, as the dump does.
struct Loaded {
  FontTables t;
  fontfile::CodeRange range;
  // Where the width table begins, noted between the two table reads.
  int64_t width_pos = 0;
  fontfile::AreaLoad area;
};

// Each step starts where the one before left the input, and the table steps also need the range
// worked out from the header. Changing the order would read the wrong bytes into the tables.
Loaded load(const Bytes& bytes) {
  Loaded l;
  MemoryInput in(bytes.data(), bytes.size());
  fontfile::read_prefix(in, l.t);
  fontfile::split_prefix(l.t);
  fontfile::read_header(in, l.t);
  l.range = fontfile::code_range(l.t.Header);
  fontfile::read_offsets(in, l.t, l.range);
  // Has to be taken before read_widths moves on; for a whole file it is 144 plus two bytes for
  // each character.
  l.width_pos = in.tell();
  fontfile::read_widths(in, l.t, l.range);
  l.area = fontfile::load_stroke_area(in, l.t);
  return l;
}

TEST(Tables, FilledFromFirstOnly) {
  fixture::Font f;
  f.first = 0x41;
  f.offsets = {0x0102, 0x0304, 0x8506};
  f.widths = {8, 0xc8, 0x7f};
  f.area = {0xaa, 0xbb};
  const Loaded l = load(f.bytes());
  EXPECT_EQ(l.range.first, 0x41);
  // One past the last code: 0x41 + 3 characters.
  EXPECT_EQ(l.range.last_chr, 0x44);
  // Prefix and header end at 128 + 16 = 144, and three offsets of two bytes follow. Three width
  // bytes more give the 153 below.
  EXPECT_EQ(l.width_pos, 150);
  EXPECT_EQ(l.area.current, 153) << "the stroke area follows the tables whatever cdefs says";
  // Goes through all 256 codes, so that an entry written outside the font's range is noticed too.
  for (size_t code = 0; code < 256; ++code) {
    const int16_t want_offset = code == 0x41   ? 0x0102
                                : code == 0x42 ? 0x0304
                                : code == 0x43 ? static_cast<int16_t>(0x8506)
                                               : 0;
    EXPECT_EQ(l.t.Offset[code], want_offset) << "code " << code;
  }
  EXPECT_EQ(l.t.Char_Width[0x41], 8);
  // Widths are signed bytes: 200 - 256 = -56.
  EXPECT_EQ(l.t.Char_Width[0x42], -56) << "a width byte of 0xc8";
  EXPECT_EQ(l.t.Char_Width[0x43], 127);
  EXPECT_EQ(l.t.Char_Width[0x40], 0);
  EXPECT_EQ(l.t.Char_Width[0x44], 0);
  EXPECT_EQ(l.t.Font.loaded, 2u);
  EXPECT_EQ(l.t.Font.bytes[0], 0xaa);
}

struct RangeCase {
  const char* name;
  uint8_t first;
  int nchrs;
  // last_chr is one past the last code kept, and past is the number of characters whose codes
  // would lie beyond 0xff.
  int range_first, last_chr, past;
  bool first_above_7f, nchrs_negative;
};

// The summary lists a case by its name.
void PrintTo(const RangeCase& c, std::ostream* os) {
  *os << c.name;
}

class CodeRanges : public testing::TestWithParam<RangeCase> {};

TEST_P(CodeRanges, StayInsideTheTables) {
  const RangeCase& c = GetParam();
  fixture::Font f;
  f.first = c.first;
  // A negative count gets empty tables, as there is no such number of entries to write.
  f.offsets.assign(static_cast<size_t>(std::max(c.nchrs, 0)), 0);
  // Counting from 1 makes every stored offset differ from 0, so that a 0 in the table means an
  // entry was not filled. The width 9 serves the same end.
  std::iota(f.offsets.begin(), f.offsets.end(), uint16_t{1});
  f.widths.assign(f.offsets.size(), 9);
  // Set on its own, so that the header can carry a count such as -3 that the tables do not match.
  f.nchrs = static_cast<int16_t>(c.nchrs);
  const Loaded l = load(f.bytes());
  EXPECT_EQ(l.range.first, c.range_first);
  EXPECT_EQ(l.range.last_chr, c.last_chr);
  EXPECT_EQ(l.range.past_last_code(), c.past);
  EXPECT_EQ(l.range.first_above_7f, c.first_above_7f);
  EXPECT_EQ(l.range.nchrs_negative, c.nchrs_negative);
  // The area is found behind the whole tables of the file, also the entries past code 0xff.
  EXPECT_EQ(l.area.current, 144 + 3 * std::max(c.nchrs, 0));
  for (int code = 0; code < 256; ++code) {
    // The range is half open, so with last_chr equal to first no code is filled.
    const bool filled = code >= c.range_first && code < c.last_chr;
    EXPECT_EQ(l.t.Offset[static_cast<size_t>(code)] != 0, filled) << "code " << code;
    EXPECT_EQ(l.t.Char_Width[static_cast<size_t>(code)] != 0, filled) << "code " << code;
  }
}

// PastCodeFF: 0x7f + 200 = 327, so the range is cut at 256 and 327 - 256 = 71 characters fall
// outside, though the area still starts at 144 + 3 * 200 = 744. First127With129 ends at exactly
// 256 and loses none. A first code above 0x7f is only flagged; its entries are filled as usual.
INSTANTIATE_TEST_SUITE_P(
    Cases, CodeRanges,
    testing::Values(RangeCase{"NoCharacters", 0x41, 0, 0x41, 0x41, 0, false, false},
                    RangeCase{"First0All256", 0x00, 256, 0x00, 256, 0, false, false},
                    RangeCase{"First127With129", 0x7f, 129, 0x7f, 256, 0, false, false},
                    RangeCase{"PastCodeFF", 0x7f, 200, 0x7f, 256, 71, false, false},
                    RangeCase{"FirstAbove7f", 0x80, 3, 0x80, 0x83, 0, true, false},
                    RangeCase{"NegativeCount", 0x41, -3, 0x41, 0x41, 0, false, true}),
    [](const auto& info) { return info.param.name; });

TEST(Tables, FileEndingInsideTheOffsetTable) {
  fixture::Font f;
  f.offsets = {0x0011, 0x0022, 0x0033};
  Bytes bytes = f.bytes();
  bytes.resize(144 + 3);  // one entry and a half
  const Loaded l = load(bytes);
  EXPECT_EQ(l.t.Offset[0x41], 0x0011);
  // The low byte comes first, so the byte that is there is 0x22 and the absent high byte counts as
  // 0.
  EXPECT_EQ(l.t.Offset[0x42], 0x0022) << "a half entry keeps the one byte the file holds";
  EXPECT_EQ(l.t.Offset[0x43], 0);
  EXPECT_EQ(l.width_pos, 147) << "positions stop at the end of the file";
  EXPECT_EQ(l.area.current, 147);
  EXPECT_EQ(l.area.length, 147);
  EXPECT_EQ(l.t.Font.loaded, 0u);
}

TEST(Input, MemoryReadsStopAtTheEnd) {
  const Bytes data{1, 2, 3};
  MemoryInput in(data.data(), data.size());
  uint8_t buf[8] = {};
  EXPECT_EQ(in.read(buf, 2), 2u);
  // Asked for eight with one left: the count returned tells how much was read, and the next read
  // gives 0.
  EXPECT_EQ(in.read(buf, 8), 1u);
  EXPECT_EQ(in.read(buf, 8), 0u);
  EXPECT_EQ(in.tell(), 3);
  EXPECT_EQ(in.length(), 3);
}

TEST(Input, FileOpensOnlyRegularFiles) {
  const std::string missing = fixture::temp_dir() + "/missing.skf";
  const struct {
    std::string path;
    int system_error;
    const char* message;
  } refused[] = {{fixture::temp_dir(), EISDIR, "Is a directory"},
                 {"/dev/null", EINVAL, "not a regular file (a device)"},
                 {missing, ENOENT, "No such file or directory"}};
  for (const auto& r : refused) {
    const auto in = fontfile::FileInput::open(r.path);
    ASSERT_FALSE(in) << r.path;
    EXPECT_EQ(in.error().where, r.path);
    EXPECT_EQ(in.error().system_error, r.system_error) << r.path;
    EXPECT_EQ(in.error().message, r.message) << r.path;
  }
  const std::string path = fixture::write_temp("five.skf", {1, 2, 3, 4, 5});
  // Not const, because reading moves the position.
  auto in = fontfile::FileInput::open(path);
  ASSERT_TRUE(in);
  uint8_t buf[3];
  EXPECT_EQ(in->read(buf, 3), 3u);
  EXPECT_EQ(in->length(), 5);
  EXPECT_EQ(in->tell(), 3) << "taking the length leaves the position";
  // Three of the five bytes are gone, so only two are left for this read.
  EXPECT_EQ(in->read(buf, 3), 2u);
}

}  // namespace

// A long file whose 256 definitions all run to its end: each glyph keeps at most as many strokes
// as a definition within the limits can have, while the limit breaks count every word, as the
// dump's warnings do.
TEST(LoadFont, KeepsALongHostileFileByItsLengthNotByItsCodes) {
  // 256 * 1024 bytes is 0x40000, the end of file named in the last message below.
  const std::vector<uint8_t> bytes = bench::worst_font(256 * 1024, false);
  const fontfile::LoadedFont f =
      fontfile::load_font(fontfile::ByteView(bytes.data(), bytes.size()));
  ASSERT_EQ(f.glyphs.size(), 256u);
  // Words are two bytes, while a glyph's offset counts bytes and is halved below to match.
  const size_t area_words = f.area.size() / 2;
  for (const fontfile::Glyph& g : f.glyphs) {
    // The count runs from the glyph's own start to the end of the area, however few of its strokes
    // are kept.
    EXPECT_EQ(g.words, area_words - g.offset / 2);
    EXPECT_EQ(g.strokes.size(), fontfile::kMaxKeptStrokes);
  }
  // The file's length, the one break that says the definitions are kept only so far, then
  // every definition.
  ASSERT_EQ(f.breaks.size(), 258u);
  EXPECT_EQ(f.breaks[1].text,
            "code 0x00: definition runs on past 32767 strokes, more than one within the limits "
            "can hold; it and every such definition after it are listed only that far");
  // The notice about the limit stands at the position of the first definition, whose own break
  // comes right after it.
  EXPECT_EQ(f.breaks[1].pos, f.breaks[2].pos);
  // Each says how far its definition runs and how much of it was listed.
  EXPECT_EQ(f.breaks.back().text,
            "code 0xff: definition has no end word before the end of the file at 0x40000; " +
                std::to_string(area_words - 255) + " strokes up to there, the first 32767 listed");
  // Every definition runs to the end of the area, so no stretch of it is left that no code
  // reaches.
  EXPECT_TRUE(fontfile::unreached_runs(f).empty());
}
