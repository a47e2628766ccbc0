/*
 * Holds the two ends that the importers share. Before the import, the options become a cap height
 * and a set of codes; after it, the font is written and the outcome reported. The list of skipped
 * glyphs feeds both the report and the status, and its `unfit` mark separates glyphs too large for
 * the grid from those skipped for other reasons.
 */
#include "strokefont/import_options.h"

#include "formats/code_choice.h"
#include "strokefont/common.h"
#include "strokefont/encoding_option.h"

namespace strokefont {

namespace {

// "imported 94 glyphs, skipped 3; left out as not fitting: glyph ';' (...), ..."
std::string summary(const Imported& r, bool auto_cap) {
  size_t unfit = 0;
  std::string names;
  // The old value of `unfit` decides the separator, so the first name gets none: A and B give "A,
  // B".
  for (const formats::SkippedGlyph& s : r.skipped)
    if (s.unfit) names += (unfit++ ? ", " : "") + s.glyph;
  const size_t n = r.font.glyphs.size();
  // With 94 glyphs, 3 skipped and an automatic cap of 18 this reads "imported 94 glyphs at --cap
  // 18, skipped 3". The height is named only for auto, where the user did not choose it.
  std::string line = "imported " + std::to_string(n) + (n == 1 ? " glyph" : " glyphs") +
                     (auto_cap ? " at --cap " + std::to_string(r.cap) : "") + ", skipped " +
                     std::to_string(r.skipped.size());
  if (unfit) line += "; left out as not fitting the grid: " + names;
  return line;
}

}  // namespace

void add_import_options(CLI::App* sub, ImportOptions& o) {
  sub->add_option("--cap", o.cap,
                  "grid units the capitals' measured height becomes (1 to 63, default 21), or "
                  "auto: the largest at which every glyph fits")
      ->option_text("N|auto");
  sub->add_option("--codes", o.codes,
                  "the codes to import: codes and ranges, each a character, 0xNN or a number "
                  "(0x20-0x7e,0xe9)");
  sub->add_option("--first", o.first, "the lowest code to import (the same as --codes FIRST-LAST)");
  sub->add_option("--last", o.last, "the highest code to import");
  sub->add_flag("--skip-unfit", o.skip_unfit,
                "leave out the glyphs that do not fit the grid and name them (status 2)");
  sub->add_flag("-v,--verbose", o.verbose, "name every glyph skipped, and why");
  add_encoding_option(sub, o.encoding);
}

std::optional<ImportChoice> import_choice(const ImportOptions& o) {
  const auto cap = formats::svg_cap_named(o.cap);
  // A bad --cap is passed on as the error of `codes`, so the one check below covers both and only
  // the first mistake is said. It also means that cap.value() is reached only when the cap is
  // good.
  const auto codes =
      cap.ok() ? formats::chosen_codes(o.codes, o.first, o.last, o.encoding) : cap.error();
  if (!codes.ok()) {
    usage_error(error_text(codes.error()));
    return std::nullopt;
  }
  return ImportChoice{cap.value(), codes.value()};
}

std::string base_name(const std::string& path) {
  // Without a slash, npos + 1 wraps to 0 and the whole path is the name.
  return path.substr(path.rfind('/') + 1);
}

int finish_import(const std::string& source, const std::string& out, const Imported& r,
                  const ImportOptions& o, const std::string& more) {
  // The font is encoded in memory first, so a font that cannot be encoded never reaches the
  // output.
  const auto written = fontfile::write_font(r.font);
  if (!written.ok()) {
    error(source, error_text(written.error()));
    return kStatusFailed;
  }
  if (!write_output(out, written->bytes)) return kStatusFailed;
  // Reporting starts only after the output is written, so the summary cannot announce an import
  // whose file failed.
  for (const std::string& n : r.notes) error(source, n);
  if (o.verbose)
    for (const formats::SkippedGlyph& s : r.skipped)
      error(source, "skipped " + s.glyph + ": " + s.reason.spelled(option_spelling));
  error(source, summary(r, o.cap == "auto") + more);
  // One unfit glyph is enough for status 2; glyphs skipped for other reasons leave it at
  // kStatusOk.
  for (const formats::SkippedGlyph& s : r.skipped)
    if (s.unfit) return kStatusOutOfLimits;
  return kStatusOk;
}

}  // namespace strokefont
