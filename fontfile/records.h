// The records of a stroked font file and their decoded forms.
//
// Records are taken from the bytes field by field (never by overlaying a struct on the buffer), so
// each field gets the position, width, signedness and byte order the format gives it on any host.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "fontfile/bytes.h"

namespace fontfile {

inline constexpr size_t kPrefixSize = 128;  // the prefix record, at file position 0
inline constexpr size_t kHeaderSize = 16;   // the header record, at file position 0x80
inline constexpr size_t kFheaderSize = 12;  // the fields behind the prefix text's 0x1a byte
inline constexpr size_t kCodes = 256;       // entries of every character table
inline constexpr uint8_t kTextEnd = 0x1a;   // ends the prefix text
// The last index at which the 0x1a byte still leaves all FHEADER fields inside the prefix record.
inline constexpr size_t kLastTextEnd = kPrefixSize - kFheaderSize - 1;  // 115

// The 12 bytes that follow the first 0x1a byte of the prefix record.
struct FHEADER {
  uint16_t header_size;              // +0  size of the prefix record, only reported
  std::array<uint8_t, 4> font_name;  // +2  up to 4 characters, ends early at a 0 byte
  uint16_t font_size;                // +6  size of the font, only reported
  uint8_t font_major;                // +8  revision, major part
  uint8_t font_minor;                // +9  revision, minor part
  uint8_t min_major;                 // +10 minimum VRX version, major part
  uint8_t min_minor;                 // +11 minimum VRX version, minor part
};
static_assert(sizeof(FHEADER) == kFheaderSize, "FHEADER mirrors 12 bytes of the prefix record");

// The header record at file position 0x80. nchrs and cdefs sit at odd offsets, so the decoded
// record is laid out by the compiler, not like the bytes.
struct HEADER {
  int8_t sig;                     // 0x00 signature, printed as a character
  int16_t nchrs;                  // 0x01 entries in the offset and width tables
  int8_t mystery;                 // 0x03 neither reported nor used
  int8_t first;                   // 0x04 code of the first character
  int16_t cdefs;                  // 0x05 only reported; the stroke area is found by the lengths
  int8_t scan_flag;               // 0x07 not 0: the font is scannable
  int8_t org_to_cap;              // 0x08 origin to the capital line
  int8_t org_to_base;             // 0x09 origin to the base line
  int8_t org_to_dec;              // 0x0a origin to the descender line
  std::array<int8_t, 4> fntname;  // 0x0b up to 4 characters, ends early at a 0 byte
  int8_t unused;                  // 0x0f neither reported nor used
};

// One stroke word in its bit view: bits 0-6 xoff, bit 7 flag1, bits 8-14 yoff, bit 15 flag2.
// Bit-field layout is up to the compiler, so the fields are taken out of the word by shifts.
class DECODE {
 public:
  explicit DECODE(uint16_t word) : cword(word) {}
  int16_t xoff() const { return seven_bit_signed(cword); }
  int16_t yoff() const { return seven_bit_signed(static_cast<uint16_t>(cword >> 8)); }
  unsigned flag1() const { return (cword >> 7) & 1u; }
  unsigned flag2() const { return (cword >> 15) & 1u; }

  uint16_t cword;

 private:
  static int16_t seven_bit_signed(uint16_t bits) {
    return static_cast<int16_t>(((bits & 0x7f) ^ 0x40) - 0x40);
  }
};

// One decoded stroke.
struct STROKE {
  int8_t opcode;  // 0 end, 1 do scan, 2 move to, 3 line to
  int16_t x;      // -64 to 63
  int16_t y;      // -64 to 63
  friend bool operator==(const STROKE&, const STROKE&) = default;
};

struct FreeDeleter {
  void operator()(void* p) const { std::free(p); }
};
// Heap blocks from malloc and calloc: the stroke buffer and the per-character stroke arrays.
using StrokeArray = std::unique_ptr<STROKE[], FreeDeleter>;
using ByteBlock = std::unique_ptr<uint8_t[], FreeDeleter>;

// Decodes the 16 header bytes. The caller hands over a whole record; a short file leaves the
// bytes it did not supply as 0.
HEADER parse_header(const std::array<uint8_t, kHeaderSize>& bytes);

// Decodes FHEADER from the bytes that follow the 0x1a byte. Fewer than 12 bytes happen only when
// the 0x1a byte lies behind index 115; the fields that have no bytes read as 0.
FHEADER parse_fheader(ByteView behind_text_end);

}  // namespace fontfile
