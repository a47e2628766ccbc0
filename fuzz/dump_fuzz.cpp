// libFuzzer target: the whole dump of the fuzzer's bytes, every stream into a sink.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "dump/output.h"
#include "dump/report.h"
#include "fontfile/input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fontfile::MemoryInput ffile(data, size);
  dump::NullSink sink;
  dump::ReportStream out(sink), err(sink);
  const int status = dump::dump_font({ffile, out, out, err, "fuzz.skf"});
  // Only the statuses of a complete report: nothing the fuzzer feeds runs out of memory.
  if (status != dump::kStatusComplete && status != dump::kStatusOutOfLimits) std::abort();
  return 0;
}
