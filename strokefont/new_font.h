// A new font with nothing drawn yet, for strokefont new and edit --new.
#pragma once

#include <CLI/CLI.hpp>
#include <cstdint>
#include <string>
#include <vector>

#include "fontfile/result.h"
#include "formats/encoding.h"

namespace strokefont {

struct NewFontOptions {
  std::string name = "NEW";  // the prefix's and the header's name, up to 4 characters
  int cap = 21, base = 0, dec = -7;
  formats::Encoding encoding;
  std::string first = "0x20", last = "0x7e";  // as code_named reads them, in the encoding
};

// Adds --name, --cap, --base, --dec, --first, --last and --encoding.
void add_new_font_options(CLI::App* sub, NewFontOptions& o);

// The file: the code range from first to last, every code undefined but the space, whose
// width is three fifths of the cap height above the base. An error names its option.
fontfile::Result<std::vector<uint8_t>> new_font(const NewFontOptions& o);

// Writes a new font to `path`, which must not exist yet: a new font never replaces a file.
bool write_new_font(const std::string& path, const NewFontOptions& o);

}  // namespace strokefont
