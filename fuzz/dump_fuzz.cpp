// libFuzzer target: the whole dump of the fuzzer's bytes, twice: with the stroke listing made in
// turn and made by two worker threads. Both must give a complete report, and the same one.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "dump/output.h"
#include "dump/report.h"
#include "fontfile/input.h"

namespace {

// Keeps the length and a hash of what is written, not the bytes: a report can be 400 MB.
class HashSink final : public dump::Sink {
 public:
  bool write(const char* data, size_t n) override {
    for (size_t k = 0; k < n; ++k) hash_ = (hash_ ^ static_cast<uint8_t>(data[k])) * 0x100000001b3;
    length_ += n;
    return true;
  }
  bool operator==(const HashSink& o) const { return hash_ == o.hash_ && length_ == o.length_; }

 private:
  uint64_t hash_ = 0xcbf29ce484222325;
  uint64_t length_ = 0;
};

struct Dumped {
  HashSink out, err;
  int status = -1;
};

void dump_bytes(const uint8_t* data, size_t size, unsigned workers, Dumped& d) {
  fontfile::MemoryInput ffile(data, size);
  dump::ReportStream out(d.out), err(d.err);
  fontfile::FontTables tables;
  d.status = dump::dump_font({ffile, out, out, err, "fuzz.skf", workers}, tables);
  out.flush();
  err.flush();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Dumped in_turn, by_workers;
  dump_bytes(data, size, 0, in_turn);
  dump_bytes(data, size, 2, by_workers);
  // Only the statuses of a complete report: nothing the fuzzer feeds runs out of memory.
  if (in_turn.status != dump::kStatusComplete && in_turn.status != dump::kStatusOutOfLimits)
    std::abort();
  if (by_workers.status != in_turn.status || !(by_workers.out == in_turn.out) ||
      !(by_workers.err == in_turn.err))
    std::abort();
  return 0;
}
