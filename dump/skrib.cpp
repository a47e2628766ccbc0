// skrib FONT [OUTFILE]: dumps a stroked font file as text.
#include <unistd.h>

#include "dump/command.h"

int main(int argc, char** argv) {
  dump::FdSink out(STDOUT_FILENO);
  dump::FdSink err(STDERR_FILENO);
  return dump::run_skrib(argc, argv, out, err);
}
