// --encoding NAME (any single-byte code page): how a subcommand turns text into codes and codes
// into characters.
#pragma once

#include <CLI/CLI.hpp>

#include "formats/encoding.h"

namespace strokefont {

void add_encoding_option(CLI::App* sub, formats::Encoding& encoding);

}  // namespace strokefont
