// The report of one font file: every line of it, in file order.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "dump/output.h"
#include "fontfile/font.h"
#include "fontfile/input.h"

namespace dump {

// Exit statuses.
inline constexpr int kStatusComplete = 0;
inline constexpr int kStatusFailure = 1;      // arguments, files, the stroke buffer, writes
inline constexpr int kStatusOutOfLimits = 2;  // a complete report of a file outside the limits
inline constexpr int kStatusStrokeMemory = 100;

struct DumpStreams {
  fontfile::InputStream& ffile;
  ReportStream& out;           // every report line but the value lines
  ReportStream& OFile;         // the two value lines; may be the same stream as out
  ReportStream& err;           // warnings and failure messages
  std::string_view font_path;  // names the file in warnings
  // Threads that make the stroke listing, started at once; when not given, two start once the
  // listing is long enough for them to pay, on a machine of two cores or more. 0: none.
  std::optional<unsigned> listing_workers = std::nullopt;
};

// Reads the font from the start of ffile into `tables`, which are set afresh first, and writes
// its report. Everything the dump keeps lives in `tables` and the streams, so dumps with tables of
// their own can run at the same time. Returns the exit status; the caller flushes.
int dump_font(const DumpStreams& s, fontfile::FontTables& tables);

// One labelled value line: "%-50s  %04xh  (%6u. )\n".
void dvalue(ReportStream& OFile, const char* str, uint16_t value);

}  // namespace dump
