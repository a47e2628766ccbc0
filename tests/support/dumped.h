// The skrib report of font bytes, made in-process.
#pragma once

#include <string>

#include "fontfile/font.h"
#include "support/fixture.h"

namespace fixture {

struct Dumped {
  std::string out, err;
  int status;
};

// The tables are the caller's when given, to be looked at afterwards.
Dumped dump_bytes(const Bytes& bytes, const char* name = "bad.skf",
                  fontfile::FontTables* tables = nullptr);

}  // namespace fixture
