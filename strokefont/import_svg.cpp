// strokefont import-svg SVG -o FONT: a font from a single-line SVG font made elsewhere.
#include <algorithm>
#include <bitset>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>

#include "fontfile/writer.h"
#include "formats/svg_font.h"
#include "formats/text.h"
#include "strokefont/common.h"
#include "strokefont/encoding_option.h"
#include "strokefont/subcommands.h"

namespace strokefont {

namespace {

struct ImportSvgOptions {
  std::string svg, out;
  std::string cap = "21";
  std::optional<std::string> codes;
  std::string first, last;
  bool skip_unfit = false;
  bool verbose = false;
  formats::Encoding encoding = formats::Encoding::Latin1;
};

// A code given on the command line: one character (its code in the encoding), 0xNN, or a
// decimal number of two digits or more.
std::optional<int> code_arg(const std::string& s, formats::Encoding encoding, std::string& why) {
  if (const auto cp = formats::single_char(s)) {
    if (const auto code = formats::char_to_code(*cp, encoding)) return *code;
    why = "'" + s + "' has no code in " + formats::encoding_name(encoding);
    return std::nullopt;
  }
  char* end = nullptr;
  const long v = std::strtol(s.c_str(), &end, 0);
  if (s.empty() || *end != 0 || s[0] == '-' || s[0] == '+' || v < 0 || v > 255) {
    why = "'" + s + "' is not a code (a character, 0xNN or 0 to 255)";
    return std::nullopt;
  }
  return static_cast<int>(v);
}

std::string shown(int code) {
  return "0x" + std::string(code < 16 ? "0" : "") + [&] {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%x", code);
    return std::string(buf);
  }();
}

// Adds the codes from `lo` to `hi` or says why the range is wrong.
bool add_range(std::bitset<256>& codes, const std::string& lo_text, const std::string& hi_text,
               formats::Encoding encoding, std::string& why) {
  const auto lo = code_arg(lo_text, encoding, why);
  if (!lo) return false;
  const auto hi = code_arg(hi_text, encoding, why);
  if (!hi) return false;
  if (*lo > *hi) {
    why = "the range " + lo_text + " (" + shown(*lo) + ") to " + hi_text + " (" + shown(*hi) +
          ") is reversed: it holds no code; write " + hi_text + "-" + lo_text;
    return false;
  }
  for (int c = *lo; c <= *hi; ++c) codes.set(static_cast<size_t>(c));
  return true;
}

// --codes LIST: codes and ranges separated by commas ("0x20-0x7e,0xe9", "A-Z,a-z", ",", "-").
std::optional<std::bitset<256>> code_list(const std::string& list, formats::Encoding encoding,
                                          std::string& why) {
  std::bitset<256> codes;
  if (list.empty()) {
    why = "--codes is empty: give codes and ranges such as 0x20-0x7e,0xe9";
    return std::nullopt;
  }
  if (formats::single_char(list)) {  // "," or "-" alone
    if (add_range(codes, list, list, encoding, why)) return codes;
    why = "--codes " + list + ": " + why;
    return std::nullopt;
  }
  // Items between commas (a comma in a list is 0x2c); a dash after an item's first character
  // makes a range, so "-" and "--/" are the dash and the range from it.
  for (size_t at = 0; at <= list.size();) {
    const size_t comma = std::min(list.find(',', at), list.size());
    const std::string item = list.substr(at, comma - at);
    at = comma + 1;
    if (item.empty()) {
      why = "--codes " + list + " has an empty item";
      return std::nullopt;
    }
    size_t dash = item.find('-', 1);
    if (dash + 1 >= item.size()) dash = std::string::npos;
    const std::string lo = dash == std::string::npos ? item : item.substr(0, dash);
    const std::string hi = dash == std::string::npos ? item : item.substr(dash + 1);
    if (!add_range(codes, lo, hi, encoding, why)) {
      why = "--codes " + list + ": " + why;
      return std::nullopt;
    }
  }
  return codes;
}

std::optional<std::bitset<256>> chosen_codes(const ImportSvgOptions& o, std::string& why) {
  if (o.codes || (o.first.empty() && o.last.empty())) {
    if (!o.first.empty() || !o.last.empty()) {
      why = "--codes takes the place of --first and --last; give one or the other";
      return std::nullopt;
    }
    if (!o.codes) return std::bitset<256>().set();
    return code_list(*o.codes, o.encoding, why);
  }
  std::bitset<256> codes;
  const std::string lo = o.first.empty() ? "0" : o.first, hi = o.last.empty() ? "255" : o.last;
  const auto l = code_arg(lo, o.encoding, why);
  const auto h = l ? code_arg(hi, o.encoding, why) : std::nullopt;
  if (!l || !h) {
    why = (l ? "--last " : "--first ") + why;
    return std::nullopt;
  }
  if (*l > *h) {
    why = "--first " + lo + " (" + shown(*l) + ") lies above --last " + hi + " (" + shown(*h) +
          "): no code lies between them";
    return std::nullopt;
  }
  for (int c = *l; c <= *h; ++c) codes.set(static_cast<size_t>(c));
  return codes;
}

std::string base_name(const std::string& path) {
  return path.substr(path.rfind('/') + 1);
}

// "imported 94 glyphs, skipped 3; left out as not fitting: glyph ';' (...), ..."
std::string summary(const formats::SvgImport& r, bool auto_cap) {
  size_t unfit = 0;
  std::string names;
  for (const formats::SkippedGlyph& s : r.skipped)
    if (s.unfit) names += (unfit++ ? ", " : "") + s.glyph;
  const size_t n = r.font.glyphs.size();
  std::string line = "imported " + std::to_string(n) + (n == 1 ? " glyph" : " glyphs") +
                     (auto_cap ? " at --cap " + std::to_string(r.cap) : "") + ", skipped " +
                     std::to_string(r.skipped.size());
  if (unfit) line += "; left out as not fitting the grid: " + names;
  return line;
}

int run_import_svg(const ImportSvgOptions& o) {
  if (!output_allowed(o.out, kFontOutput, {o.svg})) return kStatusFailed;
  formats::SvgImportOptions options;
  options.source_name = base_name(o.svg);
  options.skip_unfit = o.skip_unfit;
  options.encoding = o.encoding;
  if (o.cap == "auto") {
    options.cap = 0;
  } else {
    char* end = nullptr;
    const long c = std::strtol(o.cap.c_str(), &end, 10);
    if (o.cap.empty() || *end != 0 || c < formats::kMinSvgCap || c > formats::kMaxSvgCap) {
      usage_error("--cap " + o.cap + " is not a cap height: give " +
                  std::to_string(formats::kMinSvgCap) + " to " +
                  std::to_string(formats::kMaxSvgCap) + " or auto");
      return kStatusFailed;
    }
    options.cap = static_cast<int>(c);
  }
  std::string why;
  const auto codes = chosen_codes(o, why);
  if (!codes) {
    usage_error(why);
    return kStatusFailed;
  }
  options.codes = *codes;
  const auto text = read_text_file(o.svg);
  if (!text) return kStatusFailed;
  const auto imported = formats::import_svg(*text, options);
  if (!imported.ok()) {
    error(o.svg, imported.error().text());
    return kStatusFailed;
  }
  const formats::SvgImport& r = imported.value();
  const auto written = fontfile::write_font(r.font);
  if (!written.ok()) {
    error(o.svg, written.error().text());
    return kStatusFailed;
  }
  if (!write_output(o.out, written->bytes)) return kStatusFailed;
  for (const std::string& n : r.notes) error(o.svg, n);
  if (o.verbose)
    for (const formats::SkippedGlyph& s : r.skipped)
      error(o.svg, "skipped " + s.glyph + ": " + s.reason);
  error(o.svg, summary(r, options.cap == 0));
  for (const formats::SkippedGlyph& s : r.skipped)
    if (s.unfit) return kStatusOutOfLimits;
  return kStatusOk;
}

}  // namespace

Runner add_import_svg(CLI::App& app) {
  auto o = std::make_shared<ImportSvgOptions>();
  CLI::App* sub = app.add_subcommand("import-svg", "Make a font from a single-line SVG font");
  sub->add_option("SVG", o->svg, "the SVG font file")->required();
  sub->add_option("-o,--output", o->out, "the font file to write; - is standard output")
      ->required();
  sub->add_option("--cap", o->cap,
                  "grid units the capitals' measured height becomes (1 to 63, default 21), or "
                  "auto: the largest at which every glyph fits")
      ->option_text("N|auto");
  sub->add_option("--codes", o->codes,
                  "the codes to import: codes and ranges, each a character, 0xNN or a number "
                  "(0x20-0x7e,0xe9)");
  sub->add_option("--first", o->first,
                  "the lowest code to import (the same as --codes FIRST-LAST)");
  sub->add_option("--last", o->last, "the highest code to import");
  sub->add_flag("--skip-unfit", o->skip_unfit,
                "leave out the glyphs that do not fit the grid and name them (status 2)");
  sub->add_flag("-v,--verbose", o->verbose, "name every glyph skipped, and why");
  add_encoding_option(sub, o->encoding);
  sub->footer(
      "Examples:\n"
      "  strokefont export-svg /usr/share/skrib/sans.skf -o sans.svg\n"
      "  strokefont import-svg sans.svg -o sans-again.skf --cap auto\n"
      "  strokefont import-svg sans.svg -o part.skf --codes 0x20-0x7e,0xe9 --encoding cp1252 "
      "--skip-unfit\n\n"
      "The cap, base and descender lines are measured from the glyphs (the median top and\n"
      "bottom of A-Z, the lowest point of a-z); the declared cap-height counts only when there\n"
      "are no capitals. Curves and arcs are set on the grid points that follow them most\n"
      "closely; Z closes with a line, and a subpath that shrinks to one point stays a dot.\n"
      "The last line says how many glyphs were imported and skipped; status 2 when\n"
      "--skip-unfit left glyphs out.");
  return [o] { return run_import_svg(*o); };
}

}  // namespace strokefont
