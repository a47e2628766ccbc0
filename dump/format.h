// The report lines that are written once per character or once per stroke, formatted by hand.
//
// Each function writes exactly the bytes of its printf format (given above it) and returns how
// many it wrote; dst must have room for the matching k...Max bytes.
#pragma once

#include <cstddef>
#include <cstdint>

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

}  // namespace dump
