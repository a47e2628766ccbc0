// The skrib report of font bytes, made in-process.
#pragma once

#include <string>

#include "support/fixture.h"

namespace fixture {

struct Dumped {
  std::string out, err;
  int status;
};

Dumped dump_bytes(const Bytes& bytes, const char* name = "bad.skf");

}  // namespace fixture
