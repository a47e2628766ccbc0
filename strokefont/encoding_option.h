// --encoding NAME (any single-byte code page): how a subcommand turns text into codes and codes
// into characters. Without the option a font's own "Encoding:" line decides.
#pragma once

#include <CLI/CLI.hpp>
#include <optional>
#include <string>
#include <vector>

#include "fontfile/load.h"
#include "formats/encoding.h"

namespace strokefont {

// `by_default` says what stands when it is not given, for a subcommand that reads no font's
// Encoding line (new makes one); without it, the font's line.
void add_encoding_option(CLI::App* sub, formats::Encoding& encoding,
                         const char* by_default = nullptr);

// The encoding to use for a font: --encoding when it was given, else the one the font's prefix
// text names (Latin-1 without one). An --encoding that differs from the font's, or a font's
// line that names no code page, is said once on standard error.
formats::Encoding font_encoding(const std::string& path, const fontfile::LoadedFont& font,
                                formats::Encoding given);

// `encoding` when --encoding gave it, else std::nullopt: the input's own code page decides.
std::optional<formats::Encoding> given_encoding(formats::Encoding encoding);
// What was said of the choice of a code page, each a note on standard error against `path`.
void say_encoding_notes(const std::string& path, const std::vector<formats::Says>& notes);

}  // namespace strokefont
