/*
 * Splits stroke words into STROKE records. unpack goes over a definition twice: count_words finds
 * its length and how it ends, then an array of exactly that size is allocated and filled.
 */
#include "fontfile/strokes.h"

#include <cstdlib>

namespace fontfile {

int16_t decode(const uint8_t* iptr, int16_t* x, int16_t* y) {
  const DECODE word(static_cast<uint16_t>(iptr[0] | (iptr[1] << 8)));
  *x = word.xoff();
  *y = word.yoff();
  // flag1 is the high bit of the opcode: the bytes 85 7f make the word 0x7f85, which is opcode 2
  // with x 5 and y -1.
  return static_cast<int16_t>(word.flag1() * 2 + word.flag2());
}

size_t count_words(ByteView buf, int16_t index, DefinitionEnd* how) {
  const size_t start = static_cast<uint16_t>(index);
  DefinitionEnd end = DefinitionEnd::OffsetPast;
  size_t num_ops = 0;
  if (start < buf.size()) {
    // Whole words only, stopping at the end word or the end of the area.
    end = DefinitionEnd::NoEndWord;
    int16_t jx, jy;
    for (size_t pb = start; buf.holds(pb, 2); pb += 2) {
      ++num_ops;
      if (decode(buf.data() + pb, &jx, &jy) == 0) {
        end = DefinitionEnd::EndWord;
        break;
      }
    }
    // An odd number of bytes from start leaves one that cannot form a word: 7 bytes without an end
    // word give 3 words and CutWord.
    if (end != DefinitionEnd::EndWord && (buf.size() - start) % 2 != 0)
      end = DefinitionEnd::CutWord;
  }
  if (how) *how = end;
  return num_ops;
}

size_t unpack(ByteView buf, int16_t index, StrokeArray* strokes, DefinitionEnd* how) {
  const size_t start = static_cast<uint16_t>(index);
  const size_t num_ops = count_words(buf, index, how);
  if (num_ops == 0) {
    strokes->reset();
    return 0;
  }

  // calloc checks count times size for overflow itself.
  strokes->reset(static_cast<STROKE*>(std::calloc(num_ops, sizeof(STROKE))));
  if (!*strokes) throw StrokeAllocFailure();

  const uint8_t* pb = buf.data() + start;
  STROKE* po = strokes->get();
  for (size_t i = 0; i < num_ops; ++i, pb += 2, ++po) {
    const int16_t opc = decode(pb, &po->x, &po->y);
    po->opcode = static_cast<int8_t>(opc);
  }
  return num_ops;
}

}  // namespace fontfile
