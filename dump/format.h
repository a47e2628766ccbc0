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
// The stroke lines of one character, index upward from the first:
// "  %3d : OpCode: %s (%d)   X: %4d   Y: %4d\n", opcode 0 to 3, x and y -64 to 63. The index is
// counted in decimal as it goes and the rest of the line copied from pieces made once.
// Every piece is copied in a fixed-size block that may run past its text: the next piece, or the
// unused room behind the line, takes the overrun.
class StrokeLines {
 public:
  // The first line written is that of index `first`.
  explicit StrokeLines(size_t first = 0);
  // Writes the line of the next index; dst must have room for kStrokeLineMax bytes.
  size_t next(char* dst, int opcode, int x, int y) {
    if (head_len_ <= kHeadBlock) {
      std::memcpy(dst, &head_word_, kHeadBlock);
    } else {
      std::memcpy(dst, head_ + kHeadEnd - head_len_, head_len_);
    }
    char* p = dst + head_len_;
    std::memcpy(p, pieces_.op_x[opcode & 3][(x + 64) & 0x7f], kOpXBlock);
    p += kOpXPiece;
    std::memcpy(p, pieces_.y[(y + 64) & 0x7f], kYBlock);
    const size_t n = head_len_ + kOpXPiece + kYPiece;
    count_up();
    return n;
  }

 private:
  static constexpr size_t kHeadEnd = 24;  // room for "  " and any index
  static constexpr size_t kHeadBlock = 8;
  static constexpr size_t kOpXPiece = 38;  // " : OpCode: Move To (2)   X: %4d   Y: "
  static constexpr size_t kOpXBlock = 40;
  static constexpr size_t kYPiece = 5;  // "%4d\n"
  static constexpr size_t kYBlock = 8;
  static_assert(kHeadEnd + kOpXBlock <= kStrokeLineMax, "a line and its overrun fit the room");

  struct Pieces {
    Pieces();
    char op_x[4][128][kOpXBlock];
    char y[128][kYBlock];
  };
  static const Pieces pieces_;

  // Nine times in ten only the last digit moves, and a head of up to eight bytes is counted in
  // head_word_, which holds its bytes in memory order: counting in the byte array and then
  // reading the line's head from it would make every line wait on the store just made.
  void count_up() {
    if (head_len_ <= kHeadBlock && ((head_word_ >> last_digit_shift_) & 0xff) != '9') {
      head_word_ += uint64_t{1} << last_digit_shift_;
      return;
    }
    carry();
  }
  void carry();
  // Sets the head's width from its digits, and head_word_ from head_ when the head fits it.
  void load_head_word();

  // "  %3d" of the current index, right-aligned at kHeadEnd; the block behind it is read by
  // load_head_word when the head is shorter than eight bytes.
  char head_[kHeadEnd + kHeadBlock];
  size_t head_len_;
  size_t digits_start_;
  uint64_t head_word_;
  unsigned last_digit_shift_;
};

}  // namespace dump
