// What the importers (import-svg, import-otf) share: the options that choose the cap height and
// the codes, and the writing and reporting of what was imported.
#pragma once

#include <CLI/CLI.hpp>
#include <bitset>
#include <optional>
#include <string>
#include <vector>

#include "fontfile/writer.h"
#include "formats/encoding.h"
#include "formats/glyph_import.h"

namespace strokefont {

struct ImportOptions {
  std::string cap = "21";
  std::optional<std::string> codes;
  std::string first, last;
  bool skip_unfit = false;
  bool verbose = false;
  formats::Encoding encoding = formats::Encoding::Latin1;
};

// --cap, --codes, --first, --last, --skip-unfit, --verbose and --encoding.
void add_import_options(CLI::App* sub, ImportOptions& o);

// The cap height (0 for auto) and the codes the options choose; std::nullopt after saying what
// is wrong with them.
struct ImportChoice {
  int cap = 21;
  std::bitset<256> codes;
};
std::optional<ImportChoice> import_choice(const ImportOptions& o);

// The file's name without its folders, for the font's prefix text.
std::string base_name(const std::string& path);

// What an import made, for the report.
struct Imported {
  const fontfile::FontDef& font;
  int cap = 0;
  const std::vector<formats::SkippedGlyph>& skipped;
  const std::vector<std::string>& notes;
};

// Writes the font to `out`, then says on standard error, against `source`, the notes, the
// glyphs skipped (all of them when verbose) and a summary line, `more` at its end; the status:
// 2 when glyphs were left out as not fitting.
int finish_import(const std::string& source, const std::string& out, const Imported& r,
                  const ImportOptions& o, const std::string& more = {});

}  // namespace strokefont
