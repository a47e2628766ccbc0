/*
 * Decodes the two fixed-size records field by field through a ByteView, which reads each value at
 * its own offset and byte order.
 */
#include "fontfile/records.h"

#include <algorithm>

namespace fontfile {

HEADER parse_header(const std::array<uint8_t, kHeaderSize>& bytes) {
  const ByteView v(bytes.data(), bytes.size());
  HEADER h{};
  // The block is exactly 16 bytes, so none of these reads can fall outside it.
  v.s8(0x00, h.sig);
  v.s16le(0x01, h.nchrs);
  v.s8(0x03, h.mystery);
  v.s8(0x04, h.first);
  v.s16le(0x05, h.cdefs);
  v.s8(0x07, h.scan_flag);
  v.s8(0x08, h.org_to_cap);
  v.s8(0x09, h.org_to_base);
  v.s8(0x0a, h.org_to_dec);
  for (size_t k = 0; k < h.fntname.size(); ++k) v.s8(0x0b + k, h.fntname[k]);
  v.s8(0x0f, h.unused);
  return h;
}

FHEADER parse_fheader(ByteView behind_text_end) {
  std::array<uint8_t, kFheaderSize> raw{};
  // Works on a zeroed 12-byte copy, so the reads below stay in bounds however short the input is:
  // with 3 bytes, header_size and font_name[0] are real and the rest is 0.
  std::copy_n(behind_text_end.data(), std::min(raw.size(), behind_text_end.size()), raw.begin());
  const ByteView v(raw.data(), raw.size());
  FHEADER f{};
  v.u16le(0, f.header_size);
  for (size_t k = 0; k < f.font_name.size(); ++k) v.u8(2 + k, f.font_name[k]);
  v.u16le(6, f.font_size);
  v.u8(8, f.font_major);
  v.u8(9, f.font_minor);
  v.u8(10, f.min_major);
  v.u8(11, f.min_minor);
  return f;
}

}  // namespace fontfile
