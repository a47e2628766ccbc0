// The report lines that are written once per character or once per stroke, formatted by hand.
//
// Each function writes exactly the bytes of its printf format (given above it) and returns how
// many it wrote; dst must have room for the matching k...Max bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace dump {

extern const char* const OpName[4];

inline constexpr size_t kOffsetEntryMax = 18;
inline constexpr size_t kCharHeadMax = 15;
inline constexpr size_t kCharTailMax = 64;
inline constexpr size_t kStrokeLineMax = 80;

// " %c (%02x) : %04x ", the character shown as itself when it is 32 to 126, else as '.'.
size_t format_offset_entry(char* dst, uint8_t code, uint16_t offset);
// "Char %02x (%c)    ", the code byte written raw.
size_t format_char_head(char* dst, uint8_t code);
// "Offset: %04x   Width: %-5d   Stroke Count: %d\n"
size_t format_char_tail(char* dst, uint16_t offset, int8_t width, size_t count);
// "  %3d : OpCode: %s (%d)   X: %4d   Y: %4d\n", opcode 0 to 3, x and y -64 to 63.
size_t format_stroke_line(char* dst, size_t index, int opcode, int x, int y);

// The stroke lines of one character, index 0 upward: the same bytes as format_stroke_line, with
// the index counted in decimal as it goes and the rest of the line put together from pieces
// made once.
class StrokeLines {
 public:
  StrokeLines();
  // Writes the line of the next index; dst must have room for kStrokeLineMax bytes.
  size_t next(char* dst, int opcode, int x, int y) {
    char* p = dst;
    std::memcpy(p, head_ + head_start_, kHeadEnd - head_start_);
    p += kHeadEnd - head_start_;
    std::memcpy(p, Pieces::op[opcode & 3], kOpPiece);
    p += kOpPiece;
    std::memcpy(p, Pieces::x[(x + 64) & 0x7f], kXPiece);
    p += kXPiece;
    std::memcpy(p, Pieces::y[(y + 64) & 0x7f], kYPiece);
    p += kYPiece;
    count_up();
    return static_cast<size_t>(p - dst);
  }

 private:
  static constexpr size_t kOpPiece = 28;  // " : OpCode: Move To (2)   X: "
  static constexpr size_t kXPiece = 10;   // "%4d   Y: "
  static constexpr size_t kYPiece = 5;    // "%4d\n"
  static constexpr size_t kHeadEnd = 24;  // room for "  " and any index

  struct Pieces {
    static char op[4][kOpPiece];
    static char x[128][kXPiece];
    static char y[128][kYPiece];
    static bool made;
    static void make();
  };

  void count_up();

  // "  %3d" of the current index, right-aligned at the end of head_.
  char head_[kHeadEnd];
  size_t head_start_;
  size_t digits_start_;
};

}  // namespace dump
