/*
 * Reads a font's areas in file order from a stream into FontTables, turning raw bytes into tables
 * indexed by character code. code_range has to run on the parsed header before the tables are
 * read, since its counts tell read_offsets and read_widths how many entries to consume, and the
 * stroke area starts wherever those two stop. Data that ends early raises no error here: the
 * zeroed buffers keep 0 where no bytes arrived.
 */
#include "fontfile/font.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SKRIB_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define SKRIB_ASAN 1
#endif
#ifdef SKRIB_ASAN
#include <sanitizer/asan_interface.h>
#endif

namespace fontfile {

namespace {

// Reads n bytes and keeps only the first `keep`; the rest are read to move past them.
void read_keeping(InputStream& in, uint8_t* dst, size_t n, size_t keep) {
  const size_t got = in.read(dst, std::min(n, keep));
  // A short count means the data has ended, so there is nothing left to skip.
  if (got < std::min(n, keep) || n <= keep) return;
  std::array<uint8_t, 512> scratch;
  size_t rest = n - keep;
  while (rest > 0) {
    const size_t want = std::min(rest, scratch.size());
    if (in.read(scratch.data(), want) < want) return;
    rest -= want;
  }
}

}  // namespace

void read_prefix(InputStream& in, FontTables& t) {
  in.read(t.Prefix.data(), t.Prefix.size());
}

PrefixParts split_prefix(FontTables& t) {
  PrefixParts p{};
  auto* cptr = std::find(t.Prefix.begin(), t.Prefix.end(), kTextEnd);
  if (cptr != t.Prefix.end()) {
    *cptr = 0;
    p.text_end = static_cast<size_t>(cptr - t.Prefix.begin());
    // One past the mark, so a mark in the record's last byte leaves an empty view for
    // parse_fheader.
    const size_t fptr = *p.text_end + 1;
    p.fields = parse_fheader(ByteView(t.Prefix.data() + fptr, t.Prefix.size() - fptr));
  }
  // Searched again from the start, because a 0 byte ahead of the mark ends the text sooner. The
  // resulting view points into t.Prefix and is good only as long as t is.
  const auto* text_end = std::find(t.Prefix.begin(), t.Prefix.end(), uint8_t{0});
  p.text = std::string_view(reinterpret_cast<const char*>(t.Prefix.data()),
                            static_cast<size_t>(text_end - t.Prefix.begin()));
  return p;
}

void read_header(InputStream& in, FontTables& t) {
  std::array<uint8_t, kHeaderSize> raw{};
  in.read(raw.data(), raw.size());
  t.Header = parse_header(raw);
}

CodeRange code_range(const HEADER& h) {
  CodeRange r;
  r.first_above_7f = h.first < 0;
  r.first = static_cast<uint8_t>(h.first);
  r.nchrs_negative = h.nchrs < 0;
  r.in_file = std::max<int>(h.nchrs, 0);
  // For a first byte of 0xf0 and nchrs 20, first is 240, in_file 20 and last_chr 256: 16 entries
  // are kept and 4 skipped.
  r.last_chr = std::min<int>(r.first + r.in_file, static_cast<int>(kCodes));
  return r;
}

void read_offsets(InputStream& in, FontTables& t, const CodeRange& r) {
  const auto n = static_cast<size_t>(r.in_file);
  const auto keep = static_cast<size_t>(r.last_chr - r.first);
  std::array<uint8_t, 2 * kCodes> raw{};
  read_keeping(in, raw.data(), 2 * n, 2 * keep);
  const ByteView v(raw.data(), 2 * keep);
  for (size_t k = 0; k < keep; ++k) v.s16le(2 * k, t.Offset[static_cast<size_t>(r.first) + k]);
}

void read_widths(InputStream& in, FontTables& t, const CodeRange& r) {
  const auto n = static_cast<size_t>(r.in_file);
  const auto keep = static_cast<size_t>(r.last_chr - r.first);
  std::array<uint8_t, kCodes> raw{};
  read_keeping(in, raw.data(), n, keep);
  for (size_t k = 0; k < keep; ++k)
    t.Char_Width[static_cast<size_t>(r.first) + k] = static_cast<int8_t>(raw[k]);
}

AreaLoad load_stroke_area(InputStream& in, FontTables& t) {
  AreaLoad a;
  a.current = in.tell();
  a.length = in.length();
  // One byte at least, so that an empty file does not look like a failed allocation.
  const auto size = static_cast<size_t>(std::max<int64_t>(a.length, 1));
  t.Font.bytes.reset(static_cast<uint8_t*>(std::malloc(size)));
  // The caller learns of a failed allocation from `allocated`; position and length are already
  // filled in.
  if (!t.Font.bytes) return a;
  a.allocated = true;
  const auto rest = static_cast<size_t>(std::max<int64_t>(a.length - a.current, 0));
  t.Font.loaded = in.read(t.Font.bytes.get(), rest);
#ifdef SKRIB_ASAN
  // The block is longer than what the file filled; a read of the rest is a fault.
  ASAN_POISON_MEMORY_REGION(t.Font.bytes.get() + t.Font.loaded, size - t.Font.loaded);
#endif
  return a;
}

}  // namespace fontfile
