// The hand-made report lines are byte for byte what their printf formats give.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <string>

#include "dump/format.h"

namespace {

std::string printf_line(const char* fmt, auto... args) {
  char buf[256];
  const int n = std::snprintf(buf, sizeof buf, fmt, args...);
  return std::string(buf, static_cast<size_t>(n));
}

std::string stroke_printf(int index, int opcode, int x, int y) {
  return printf_line("  %3d : OpCode: %s (%d)   X: %4d   Y: %4d\n", index, dump::OpName[opcode],
                     opcode, x, y);
}

// Every opcode, X and Y once in each run of 65,536 indexes, so that every index from 0 on meets
// a different combination in turn.
struct Combination {
  int opcode, x, y;
};
Combination combination(int index) {
  const int k = index % 65536;
  return {k & 3, ((k >> 2) & 0x7f) - 64, ((k >> 9) & 0x7f) - 64};
}

// Every opcode, X and Y at every index below 200,000, then on past the indexes a font of 64 KB
// can reach, through the widths where the head no longer fits the block it is copied in.
TEST(StrokeLine, MatchesPrintfForEveryOpcodeCoordinateAndIndexPastTenMillion) {
  dump::StrokeLines lines;
  // Room for the overrun behind the line, filled so that a stray byte would show.
  char line[dump::kStrokeLineMax];
  for (int index = 0; index < 10'100'000; ++index) {
    const Combination c = combination(index);
    std::memset(line, '#', sizeof line);
    const size_t n = lines.next(line, c.opcode, c.x, c.y);
    const bool check = index < 200'000 || (index % 1000 == 0) ||
                       (index > 999'990 && index < 1'000'010) || index > 9'999'990;
    if (check) {
      ASSERT_EQ(std::string(line, n), stroke_printf(index, c.opcode, c.x, c.y))
          << "index " << index;
    }
  }
}

// Each character starts its lines at index 0 again.
TEST(StrokeLine, EachCharacterCountsFromZero) {
  char line[dump::kStrokeLineMax];
  for (int run = 0; run < 2; ++run) {
    dump::StrokeLines lines;
    for (int index = 0; index < 1001; ++index) {
      const size_t n = lines.next(line, 3, 63, -64);
      ASSERT_EQ(std::string(line, n), stroke_printf(index, 3, 63, -64));
    }
  }
}

TEST(OffsetEntry, MatchesPrintfForEveryCode) {
  char entry[dump::kOffsetEntryMax];
  for (int code = 0; code < 256; ++code) {
    for (const unsigned offset : {0x0000u, 0x0001u, 0x00f0u, 0x1234u, 0xabcdu, 0xffffu}) {
      const size_t n = dump::format_offset_entry(entry, static_cast<uint8_t>(code),
                                                 static_cast<uint16_t>(offset));
      const int shown = code >= 32 && code <= 126 ? code : '.';
      ASSERT_EQ(std::string(entry, n), printf_line(" %c (%02x) : %04x ", shown, code, offset))
          << "code " << code;
    }
  }
}

TEST(CharLine, HeadMatchesPrintfForEveryCodeWrittenRaw) {
  char head[dump::kCharHeadMax];
  for (int code = 0; code < 256; ++code) {
    const size_t n = dump::format_char_head(head, static_cast<uint8_t>(code));
    // %c writes the byte itself, 0x00 and 0x0a included.
    ASSERT_EQ(std::string(head, n), printf_line("Char %02x (%c)    ", code, code))
        << "code " << code;
  }
}

TEST(CharLine, TailMatchesPrintfForEveryWidthAndCount) {
  char tail[dump::kCharTailMax];
  for (int width = -128; width < 128; ++width) {
    for (const int count : {0, 1, 9, 10, 99, 100, 32767, 32768, 100000, INT_MAX}) {
      const uint16_t offset = static_cast<uint16_t>(width * 257);
      const size_t n = dump::format_char_tail(tail, offset, static_cast<int8_t>(width),
                                              static_cast<size_t>(count));
      ASSERT_EQ(std::string(tail, n), printf_line("Offset: %04x   Width: %-5d   Stroke Count: %d\n",
                                                  offset, width, count))
          << "width " << width << " count " << count;
    }
  }
}

}  // namespace
