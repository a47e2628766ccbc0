// The costliest font the format allows to dump: codes 0 to 255 at offsets 0, 2, ... 510 into one
// definition that fills the file to just under 65,536 bytes, so that every code lists nearly all
// of its words. With another length and no end word it is the long hostile file: a file outside
// the limits whose 256 definitions all run to its end.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "fontfile/font.h"
#include "fontfile/strokes.h"

namespace bench {

inline std::vector<uint8_t> worst_font(size_t length = fontfile::kMaxFileLength,
                                       bool end_word = true) {
  using namespace fontfile;
  constexpr size_t kCodes = 256;
  constexpr size_t kTables = kPrefixSize + kHeaderSize + 3 * kCodes;
  const size_t kWords = (std::max(length, kTables + 2 * kCodes) - kTables) / 2;

  std::vector<uint8_t> font(kTables + 2 * kWords, 0);
  const char text[] = "worst case";
  std::copy(text, text + sizeof text - 1, font.begin());
  font[sizeof text - 1] = kTextEnd;
  font[kPrefixSize + 1] = kCodes & 0xff;  // nchrs 256, first 0
  font[kPrefixSize + 2] = kCodes >> 8;
  for (size_t k = 0; k < kCodes; ++k) {
    font[kPrefixSize + kHeaderSize + 2 * k] = static_cast<uint8_t>((2 * k) & 0xff);
    font[kPrefixSize + kHeaderSize + 2 * k + 1] = static_cast<uint8_t>((2 * k) >> 8);
    font[kPrefixSize + kHeaderSize + 2 * kCodes + k] = 10;
  }
  // Line To and Move To words over the whole grid, then the end word.
  for (size_t w = 0; w + (end_word ? 1 : 0) < kWords; ++w) {
    const int x = static_cast<int>(w % 128) - 64, y = static_cast<int>((w / 128) % 128) - 64;
    const uint16_t word = encode(w % 5 == 0 ? 2 : 3, x, y);
    font[kTables + 2 * w] = static_cast<uint8_t>(word & 0xff);
    font[kTables + 2 * w + 1] = static_cast<uint8_t>(word >> 8);
  }
  return font;
}

}  // namespace bench
