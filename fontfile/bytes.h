// Bounded little-endian reads over a byte range.
//
// Every read checks the requested size against what is left (`n > len - off`, which cannot wrap)
// and reports a read past the data as a false result; values are assembled byte by byte, so the
// host's byte order and alignment never matter.
#pragma once

#include <cstddef>
#include <cstdint>

namespace fontfile {

class ByteView {
 public:
  ByteView() = default;
  ByteView(const uint8_t* data, size_t len) : data_(data), len_(len) {}

  const uint8_t* data() const { return data_; }
  size_t size() const { return len_; }

  // True when the n bytes at off lie wholly inside the view.
  bool holds(size_t off, size_t n) const { return off <= len_ && n <= len_ - off; }

  bool u8(size_t off, uint8_t& out) const {
    if (!holds(off, 1)) return false;
    out = data_[off];
    return true;
  }
  bool s8(size_t off, int8_t& out) const {
    uint8_t b;
    if (!u8(off, b)) return false;
    out = static_cast<int8_t>(b);
    return true;
  }
  bool u16le(size_t off, uint16_t& out) const {
    if (!holds(off, 2)) return false;
    out = static_cast<uint16_t>(data_[off] | (data_[off + 1] << 8));
    return true;
  }
  bool s16le(size_t off, int16_t& out) const {
    uint16_t w;
    if (!u16le(off, w)) return false;
    out = static_cast<int16_t>(w);
    return true;
  }

 private:
  const uint8_t* data_ = nullptr;
  size_t len_ = 0;
};

}  // namespace fontfile
