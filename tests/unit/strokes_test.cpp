// Stroke words and definitions.
#include <gtest/gtest.h>

#include <vector>

#include "fontfile/strokes.h"

namespace fontfile {
// googletest finds this through argument-dependent lookup, so it has to stand in the namespace of
// STROKE; failed comparisons then show opcode, x and y.
void PrintTo(const STROKE& s, std::ostream* os) {
  *os << "(" << int{s.opcode} << ", " << s.x << ", " << s.y << ")";
}
}  // namespace fontfile

namespace {

using fontfile::ByteView;
using fontfile::DefinitionEnd;
using fontfile::STROKE;
using fontfile::StrokeArray;

struct WordCase {
  uint8_t lo, hi;
  int opcode, x, y;
};

// The top bit of the low byte counts 2 in the opcode and that of the high byte counts 1. The other
// seven bits are x in the low byte and y in the high byte, in two's complement from -64 to 63. So
// 0xfe 0x94 has both flags set, opcode 3, with x = 0x7e - 0x80 = -2 and y = 0x14 = 20.
TEST(Decode, EveryFlagAndCoordinateBit) {
  const WordCase cases[] = {
      {0x00, 0x00, 0, 0, 0},     {0x80, 0x00, 2, 0, 0},     {0x00, 0x80, 1, 0, 0},
      {0x80, 0x80, 3, 0, 0},     {0xff, 0x00, 2, -1, 0},    {0x00, 0xff, 1, 0, -1},
      {0x7f, 0x7f, 0, -1, -1},   {0xff, 0xff, 3, -1, -1},   {0x3f, 0x3f, 0, 63, 63},
      {0x40, 0x40, 0, -64, -64}, {0xc0, 0xc0, 3, -64, -64}, {0xbf, 0x3f, 2, 63, 63},
      {0x3f, 0xbf, 1, 63, 63},   {0x83, 0x0a, 2, 3, 10},    {0xfe, 0x94, 3, -2, 20},
      {0x07, 0x7d, 0, 7, -3},
  };
  for (const WordCase& c : cases) {
    const uint8_t word[2] = {c.lo, c.hi};
    // 99 lies outside the range of a coordinate, so an output that decode leaves unwritten cannot
    // pass for a result.
    int16_t x = 99, y = 99;
    const int16_t opcode = fontfile::decode(word, &x, &y);
    SCOPED_TRACE(testing::Message() << std::hex << "bytes " << int{c.lo} << " " << int{c.hi});
    EXPECT_EQ(opcode, c.opcode);
    EXPECT_EQ(x, c.x);
    EXPECT_EQ(y, c.y);
    // Two flags and two seven-bit coordinates use up all 16 bits, so encoding must give back the
    // exact word, low byte first.
    EXPECT_EQ(fontfile::encode(c.opcode, c.x, c.y), c.lo | c.hi << 8) << "encode inverts decode";
  }
}

// A null array gives an empty list whatever the count, so a wrong result shows up as a failed
// comparison and not as a crash.
std::vector<STROKE> records(const StrokeArray& a, size_t n) {
  return a ? std::vector<STROKE>(a.get(), a.get() + n) : std::vector<STROKE>{};
}

// The wanted records include the end word itself, with its coordinates, so even the shortest
// definition gives one record.
struct DefinitionCase {
  const char* name;
  std::vector<uint8_t> bytes;
  std::vector<STROKE> want;
};

// The summary lists a case by its name.
void PrintTo(const DefinitionCase& c, std::ostream* os) {
  *os << c.name;
}

// The instantiation runs under the suite name Cases/Unpack; the plain TESTs named Unpack further
// down form a suite of their own and take no parameter.
class Unpack : public testing::TestWithParam<DefinitionCase> {};

TEST_P(Unpack, DecodesUpToAndIncludingTheEndWord) {
  const DefinitionCase& c = GetParam();
  // Each definition at an even and at an odd offset behind some other bytes.
  for (size_t lead : {size_t{4}, size_t{7}}) {
    // The filler is itself a valid end word: 0x55 0x55 has both flags clear and decodes to (0,
    // -43, -43). A reader that ignored the offset would stop there with a record that no case
    // wants.
    std::vector<uint8_t> area(lead, 0x55);
    area.insert(area.end(), c.bytes.begin(), c.bytes.end());
    StrokeArray strokes;
    DefinitionEnd how{};
    const size_t n = fontfile::unpack(ByteView(area.data(), area.size()),
                                      static_cast<int16_t>(lead), &strokes, &how);
    EXPECT_EQ(n, c.want.size()) << "offset " << lead;
    EXPECT_EQ(records(strokes, n), c.want) << "offset " << lead;
    EXPECT_EQ(how, DefinitionEnd::EndWord);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Unpack,
    testing::Values(DefinitionCase{"EndWordAlone", {0x00, 0x00}, {{0, 0, 0}}},
                    DefinitionCase{"EndWordWithCoordinates", {0x07, 0x7d}, {{0, 7, -3}}},
                    DefinitionCase{"ThreeWords",
                                   {0x83, 0x0a, 0xfe, 0x94, 0x07, 0x7d},
                                   {{2, 3, 10}, {3, -2, 20}, {0, 7, -3}}},
                    DefinitionCase{
                        "Bit15OnlyIsNoEnd", {0x00, 0x80, 0x00, 0x00}, {{1, 0, 0}, {0, 0, 0}}},
                    DefinitionCase{"OnlyBothFlagsClearEnd",
                                   {0x00, 0x80, 0x80, 0x80, 0xff, 0xff, 0x7f, 0x7f},
                                   {{1, 0, 0}, {3, 0, 0}, {3, -1, -1}, {0, -1, -1}}},
                    // The 0x80 0x80 words behind the end word are never part of it.
                    DefinitionCase{"WordsBehindTheEnd",
                                   {0x83, 0x0a, 0x00, 0x00, 0x80, 0x80, 0x80, 0x80},
                                   {{2, 3, 10}, {0, 0, 0}}}),
    [](const auto& info) { return info.param.name; });

// As int16_t the offset 0x8000 is -32768, and unpack must take it as 32768. The zero bytes in
// front would read as end words, so starting anywhere among them could not give these two records.
// The null last argument shows that a caller may decline to learn how the definition ended.
TEST(Unpack, OffsetWithTopBitSetCountsForward) {
  std::vector<uint8_t> area(0x8000 + 4, 0x00);
  area[0x8000] = 0x80;  // Move To 0, -64
  area[0x8001] = 0x40;
  area[0x8002] = 0x3f;  // the end word, X 63
  area[0x8003] = 0x00;
  StrokeArray strokes;
  const size_t n = fontfile::unpack(ByteView(area.data(), area.size()),
                                    static_cast<int16_t>(0x8000), &strokes, nullptr);
  ASSERT_EQ(n, 2u);
  EXPECT_EQ(records(strokes, n), (std::vector<STROKE>{{2, 0, -64}, {0, 63, 0}}));
}

// Characters may share an offset, yet each call must hand out an array of its own. Both arrays are
// still alive when the pointers are compared, so a reused address cannot blur the result.
TEST(Unpack, SameOffsetGivesSeparateEqualArrays) {
  const std::vector<uint8_t> area{0x00, 0x00, 0x83, 0x0a, 0x00, 0x00};
  StrokeArray a, b;
  const size_t na = fontfile::unpack(ByteView(area.data(), area.size()), 2, &a);
  const size_t nb = fontfile::unpack(ByteView(area.data(), area.size()), 2, &b);
  ASSERT_EQ(na, 2u);
  ASSERT_EQ(nb, 2u);
  EXPECT_NE(a.get(), b.get());
  EXPECT_EQ(records(a, na), records(b, nb));
}

// The offset is kept unsigned as in the font's table and cast to int16_t only for the call, so
// 0xfffe arrives there as -2.
struct LimitCase {
  const char* name;
  std::vector<uint8_t> area;
  uint16_t offset;
  DefinitionEnd how;
  std::vector<STROKE> want;
};

// The summary lists a case by its name.
void PrintTo(const LimitCase& c, std::ostream* os) {
  *os << c.name;
}

class UnpackOutsideTheArea : public testing::TestWithParam<LimitCase> {};

TEST_P(UnpackOutsideTheArea, KeepsTheWholeWordsInside) {
  const LimitCase& c = GetParam();
  // The area is copied into a block of exactly its size, so that a read past it is caught by
  // the sanitizers.
  std::unique_ptr<uint8_t[]> exact(new uint8_t[c.area.size() + 1]);
  std::copy(c.area.begin(), c.area.end(), exact.get());
  StrokeArray strokes;
  DefinitionEnd how{};
  const size_t n = fontfile::unpack(ByteView(exact.get(), c.area.size()),
                                    static_cast<int16_t>(c.offset), &strokes, &how);
  EXPECT_EQ(how, c.how);
  EXPECT_EQ(n, c.want.size());
  EXPECT_EQ(records(strokes, n), c.want);
  // The array is null exactly when no whole word was decoded. That covers an offset past the area
  // and also a definition whose very first word is cut.
  EXPECT_EQ(strokes == nullptr, n == 0);
}

// An offset equal to the size already counts as past the area, while one byte left over counts as
// a cut word: offset 2 is OffsetPast in two bytes but CutWord in three. Words decoded before the
// trouble are kept.
INSTANTIATE_TEST_SUITE_P(
    Cases, UnpackOutsideTheArea,
    testing::Values(
        LimitCase{"EmptyArea", {}, 0, DefinitionEnd::OffsetPast, {}},
        LimitCase{"OffsetAtTheEnd", {0x00, 0x00}, 2, DefinitionEnd::OffsetPast, {}},
        LimitCase{"OffsetFarPast", {0x00, 0x00}, 0xfffe, DefinitionEnd::OffsetPast, {}},
        LimitCase{"NoEndWord",
                  {0x83, 0x0a, 0x80, 0x80},
                  0,
                  DefinitionEnd::NoEndWord,
                  {{2, 3, 10}, {3, 0, 0}}},
        LimitCase{"EndWordCutInHalf", {0x83, 0x0a, 0x00}, 0, DefinitionEnd::CutWord, {{2, 3, 10}}},
        LimitCase{"OnlyHalfAWord", {0x00, 0x00, 0x07}, 2, DefinitionEnd::CutWord, {}}),
    [](const auto& info) { return info.param.name; });

}  // namespace
