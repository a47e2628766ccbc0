/*
 * Runs the dump on bytes held in memory with string sinks for its streams, which are flushed
 * before the sinks' text is copied into the result.
 */
#include "support/dumped.h"

#include "dump/output.h"
#include "dump/report.h"
#include "fontfile/input.h"

namespace fixture {

Dumped dump_bytes(const Bytes& bytes, const char* name, fontfile::FontTables* tables) {
  fontfile::MemoryInput in(bytes.data(), bytes.size());
  dump::StringSink out_sink, err_sink;
  dump::ReportStream out(out_sink), err(err_sink);
  Dumped d;
  fontfile::FontTables own;
  d.status = dump::dump_font({in, out, out, err, name}, tables ? *tables : own);
  out.flush();
  err.flush();
  d.out = out_sink.str();
  d.err = err_sink.str();
  return d;
}

}  // namespace fixture
