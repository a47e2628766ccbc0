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

// The costliest fonts to outline: 256 codes (0 to 255) whose definitions all lie in one of
// LINES random lines over the whole grid (a Line To each, after a Move To), the same every time.
// SHARED: every code but 0 at offset 2, one definition (offset 0 is not listed but for the first
// code, which is an end word alone); else code k at offset 2k (or at the end word, for fewer lines
// than codes), each a different definition of nearly all the lines. Cap 40, descender -20, every
// width 127. DOTS instead: LINES separate dots (a Move To and a Line To to the same place each)
// at different random places, code k at dot k: the exact union of thousands of pieces that never
// meet, whose outline, like the finest grid's, has too many points for a glyph.
inline std::vector<uint8_t> random_lines_font(size_t lines, bool shared, bool dots = false) {
  using namespace fontfile;
  constexpr size_t kCodes = 256;
  constexpr size_t kTables = kPrefixSize + kHeaderSize + 3 * kCodes;
  std::vector<uint8_t> font(kTables, 0);
  const char text[] = "random lines";
  std::copy(text, text + sizeof text - 1, font.begin());
  font[sizeof text - 1] = kTextEnd;
  font[kPrefixSize + 1] = kCodes & 0xff;
  font[kPrefixSize + 2] = kCodes >> 8;
  font[kPrefixSize + 8] = 40;
  font[kPrefixSize + 10] = static_cast<uint8_t>(-20);
  for (size_t k = 0; k < kCodes; ++k) {
    const size_t offset = shared ? (k ? 2 : 0)
                          : dots ? 4 * std::min(k, lines)
                                 : 2 * std::min(k, lines);
    font[kPrefixSize + kHeaderSize + 2 * k] = static_cast<uint8_t>(offset & 0xff);
    font[kPrefixSize + kHeaderSize + 2 * k + 1] = static_cast<uint8_t>(offset >> 8);
    font[kPrefixSize + kHeaderSize + 2 * kCodes + k] = 127;
  }
  uint32_t seed = 7;
  auto coordinate = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 16) % 128) - 64;
  };
  auto word = [&font](uint16_t w) {
    font.push_back(static_cast<uint8_t>(w & 0xff));
    font.push_back(static_cast<uint8_t>(w >> 8));
  };
  if (dots) {
    std::vector<bool> taken(128 * 128, false);
    for (size_t k = 0; k < lines;) {
      const int x = coordinate(), y = coordinate();
      const auto at = static_cast<size_t>((x + 64) * 128 + y + 64);
      if (taken[at]) continue;
      taken[at] = true;
      word(encode(2, x, y));
      word(encode(3, x, y));
      ++k;
    }
    word(0);
    return font;
  }
  if (shared) word(0);
  word(encode(2, coordinate(), coordinate()));
  for (size_t k = 0; k < lines; ++k) word(encode(3, coordinate(), coordinate()));
  word(0);
  return font;
}

}  // namespace bench
