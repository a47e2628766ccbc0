/*
 * Builds report lines byte by byte in the caller's buffer, without bounds checks or a closing
 * zero. The small put helpers each return the position after what they wrote, so a line's length
 * is the final pointer minus dst. StrokeLines instead joins ready-made pieces behind an index kept
 * as text: count_up in the header raises its last digit inside head_word_, carry handles the other
 * cases in head_, and load_head_word brings the two back into step.
 */
#include "dump/format.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace dump {

// Every text is 7 characters wide, so the columns behind it line up.
const char* const OpName[4] = {"End    ", "Do Scan", "Move To", "Line To"};

namespace {

constexpr char kHex[] = "0123456789abcdef";

char* put(char* dst, const char* s, size_t n) {
  std::memcpy(dst, s, n);
  return dst + n;
}
template <size_t N>
char* put(char* dst, const char (&s)[N]) {
  return put(dst, s, N - 1);
}

char* put_hex2(char* dst, uint8_t v) {
  dst[0] = kHex[v >> 4];
  dst[1] = kHex[v & 0xf];
  return dst + 2;
}

char* put_hex4(char* dst, uint16_t v) {
  dst = put_hex2(dst, static_cast<uint8_t>(v >> 8));
  return put_hex2(dst, static_cast<uint8_t>(v & 0xff));
}

// Decimal digits of v, most significant first; returns the count.
size_t decimal_digits(char* tmp, size_t v) {
  // Digits come out lowest first and are then reversed. The do loop runs once even for 0, which
  // gives "0"; 24 bytes hold the 20 digits of a 64-bit value.
  char rev[24];
  size_t n = 0;
  do {
    rev[n++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v != 0);
  for (size_t k = 0; k < n; ++k) tmp[k] = rev[n - 1 - k];
  return n;
}

// "%4d" of a coordinate from -64 to 63.
char* put_coordinate(char* dst, int v) {
  // Filled from the right: -7 puts down '7', then '-', then two spaces. A sign and three digits
  // are the most that fit; anything longer would run in front of dst.
  char* p = dst + 4;
  unsigned mag = static_cast<unsigned>(v < 0 ? -v : v);
  do {
    *--p = static_cast<char>('0' + mag % 10);
    mag /= 10;
  } while (mag != 0);
  if (v < 0) *--p = '-';
  while (p > dst) *--p = ' ';
  return dst + 4;
}

}  // namespace

size_t format_offset_entry(char* dst, uint8_t code, uint16_t offset) {
  char* p = dst;
  *p++ = ' ';
  *p++ = code >= 32 && code <= 126 ? static_cast<char>(code) : '.';
  p = put(p, " (");
  p = put_hex2(p, code);
  p = put(p, ") : ");
  p = put_hex4(p, offset);
  *p++ = ' ';
  return static_cast<size_t>(p - dst);
}

size_t format_char_head(char* dst, uint8_t code) {
  char* p = put(dst, "Char ");
  p = put_hex2(p, code);
  p = put(p, " (");
  *p++ = static_cast<char>(code);
  p = put(p, ")    ");
  return static_cast<size_t>(p - dst);
}

size_t format_char_tail(char* dst, uint16_t offset, int8_t width, size_t count) {
  char* p = put(dst, "Offset: ");
  p = put_hex4(p, offset);
  p = put(p, "   Width: ");
  char digits[24];
  char* w = digits;
  if (width < 0) *w++ = '-';
  // The int8_t is promoted to int before it is negated, so -128 gives 128 without overflow. A
  // width of -5 becomes "-5" and three spaces.
  w += decimal_digits(w, static_cast<size_t>(width < 0 ? -width : width));
  const auto len = static_cast<size_t>(w - digits);
  p = put(p, digits, len);
  for (size_t k = len; k < 5; ++k) *p++ = ' ';
  p = put(p, "   Stroke Count: ");
  p += decimal_digits(p, count);
  *p++ = '\n';
  return static_cast<size_t>(p - dst);
}

const StrokeLines::Pieces StrokeLines::pieces_;

StrokeLines::Pieces::Pieces() : op_x{}, y{} {
  for (int opcode = 0; opcode < 4; ++opcode) {
    for (int v = -64; v < 64; ++v) {
      // The text fills 38 of the 40 bytes; the two left over are zeros, which the Y piece
      // overwrites in next().
      char* p = put(op_x[opcode][v + 64], " : OpCode: ");
      p = put(p, OpName[opcode], 7);
      p = put(p, " (");
      *p++ = static_cast<char>('0' + opcode);
      p = put(p, ")   X: ");
      put(put_coordinate(p, v), "   Y: ");
    }
  }
  // put_coordinate returns the position behind its four characters, so index 0 there is the fifth
  // byte.
  for (int v = -64; v < 64; ++v) put_coordinate(y[v + 64], v)[0] = '\n';
}

StrokeLines::StrokeLines(size_t first) {
  // The spaces serve as padding left of the digits and also fill the block behind kHeadEnd.
  std::memset(head_, ' ', sizeof head_);
  digits_start_ = kHeadEnd;
  do {
    head_[--digits_start_] = static_cast<char>('0' + first % 10);
    first /= 10;
  } while (first != 0);
  load_head_word();
}

void StrokeLines::load_head_word() {
  // "  " and at least three columns.
  head_len_ = std::max<size_t>(kHeadEnd - digits_start_, 3) + 2;
  // From seven digits on the head exceeds eight bytes: head_word_ goes unused and every count goes
  // through carry.
  if (head_len_ > kHeadBlock) return;
  std::memcpy(&head_word_, head_ + kHeadEnd - head_len_, kHeadBlock);
  const auto last = static_cast<unsigned>(head_len_ - 1);
  // Index 7 has the head "    7", five bytes long, so its last digit is byte 4: a shift of 32 on
  // little-endian machines, 24 on big-endian ones.
  last_digit_shift_ = 8 * (std::endian::native == std::endian::little ? last : 7 - last);
}

void StrokeLines::carry() {
  // count_up has changed only head_word_, so head_ is out of date until the word is copied back.
  if (head_len_ <= kHeadBlock) std::memcpy(head_ + kHeadEnd - head_len_, &head_word_, head_len_);
  size_t k = kHeadEnd;
  while (k-- > digits_start_) {
    // Trailing nines turn to 0 until a digit can be raised: 129 becomes 130.
    if (head_[k] != '9') {
      ++head_[k];
      load_head_word();
      return;
    }
    head_[k] = '0';
  }
  // Every digit carried: one more digit in front, and past three digits the field widens.
  head_[--digits_start_] = '1';
  load_head_word();
}

}  // namespace dump
