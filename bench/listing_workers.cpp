// listing_workers WORKERS FONT: the report of FONT on standard output, as skrib writes it, with its
// stroke listing made in turn (0), by that many worker threads started at once, or as skrib
// chooses (auto). For bench/threads.sh, which finds where the workers shorten the wall time.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "dump/output.h"
#include "dump/report.h"
#include "fontfile/font.h"
#include "fontfile/input.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: listing_workers 0|1|2|...|auto FONT\n");
    return 1;
  }
  std::optional<unsigned> workers;
  if (std::strcmp(argv[1], "auto") != 0)
    workers = static_cast<unsigned>(std::strtoul(argv[1], nullptr, 10));
  auto in = fontfile::FileInput::open(argv[2]);
  if (!in) {
    std::fprintf(stderr, "listing_workers: %s\n", in.error().text().c_str());
    return 1;
  }
  dump::FdSink out_sink(STDOUT_FILENO), err_sink(STDERR_FILENO);
  dump::ReportStream out(out_sink), err(err_sink);
  fontfile::FontTables tables;
  const int status = dump::dump_font({*in, out, out, err, argv[2], workers}, tables);
  out.flush();
  err.flush();
  return status;
}
