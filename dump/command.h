// The skrib command around the report: arguments, the font and output files, write failures.
#pragma once

#include "dump/output.h"

namespace dump {

// Runs `skrib FONT [OUTFILE]` with the given standard output and standard error and returns the
// exit status. Everything is flushed and every file closed before it returns.
int run_skrib(int argc, const char* const* argv, FdSink& stdout_sink, FdSink& stderr_sink);

}  // namespace dump
