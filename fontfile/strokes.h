// Turning stroke words into STROKE records.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

#include "fontfile/bytes.h"
#include "fontfile/records.h"

namespace fontfile {

// Decodes the stroke word whose two bytes, low byte first, stand at iptr. Writes X, then Y, and
// returns the opcode, 0 to 3.
int16_t decode(const uint8_t* iptr, int16_t* x, int16_t* y);

// The stroke word for an opcode (0 to 3) and coordinates (-64 to 63): decode's inverse.
constexpr uint16_t encode(int opcode, int x, int y) {
  return static_cast<uint16_t>((x & 0x7f) | ((opcode >> 1) & 1) << 7 | (y & 0x7f) << 8 |
                               (opcode & 1) << 15);
}

// How a definition ended.
enum class DefinitionEnd {
  EndWord,     // at its end word, inside the loaded area
  OffsetPast,  // the offset lies at or past the end of the area: nothing was decoded
  NoEndWord,   // the area ended on a word boundary before any end word
  CutWord,     // the area ended one byte into a word, before any end word
};

// Thrown by unpack when a stroke array cannot be allocated; the command ends on it.
struct StrokeAllocFailure : std::bad_alloc {
  const char* what() const noexcept override { return "stroke array allocation failed"; }
};

// The number of whole words of the definition at byte offset `index` (taken as unsigned) of buf,
// up to and including its end word or up to the end of buf, and (when given) which way it ended.
size_t count_words(ByteView buf, int16_t index, DefinitionEnd* how = nullptr);

// Decodes the definition at byte offset `index` (taken as unsigned) of buf, up to and including
// its end word, into a new zero-filled array of exactly that many records. The array is stored
// through `strokes` before the allocation is tested, so a failed allocation leaves a null entry
// behind the StrokeAllocFailure. Returns the number of records.
//
// Nothing outside buf is read. A definition that leaves buf keeps the whole words that lie inside
// it, and `how` (when given) tells the caller which way it left; an offset at or past the end gives
// no records and a null array.
size_t unpack(ByteView buf, int16_t index, StrokeArray* strokes, DefinitionEnd* how = nullptr);

}  // namespace fontfile
