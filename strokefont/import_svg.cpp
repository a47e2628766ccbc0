// strokefont import-svg SVG -o FONT: a font from a single-line SVG font made elsewhere.
#include <cstdlib>
#include <memory>
#include <optional>

#include "fontfile/writer.h"
#include "formats/svg_font.h"
#include "strokefont/common.h"
#include "strokefont/subcommands.h"

namespace strokefont {

namespace {

struct ImportSvgOptions {
  std::string svg, out;
  int cap = 21;
  std::string first, last;
};

// A code given on the command line: one character, 0xNN, or a decimal number.
std::optional<int> code_arg(const std::string& s, const char* option, const std::string& file) {
  if (s.size() == 1) return static_cast<unsigned char>(s[0]);
  char* end = nullptr;
  const long v = std::strtol(s.c_str(), &end, 0);
  if (s.empty() || *end != 0 || v < 0 || v > 255) {
    error(file, std::string(option) + " " + s + " is not a code (a character, 0xNN or 0 to 255)");
    return std::nullopt;
  }
  return static_cast<int>(v);
}

std::string base_name(const std::string& path) {
  return path.substr(path.rfind('/') + 1);
}

int run_import_svg(const ImportSvgOptions& o) {
  if (!output_allowed(o.out, kFontOutput, {o.svg})) return kStatusFailed;
  formats::SvgImportOptions options;
  options.cap = o.cap;
  options.source_name = base_name(o.svg);
  if (!o.first.empty()) {
    const auto c = code_arg(o.first, "--first", o.svg);
    if (!c) return kStatusFailed;
    options.first = *c;
  }
  if (!o.last.empty()) {
    const auto c = code_arg(o.last, "--last", o.svg);
    if (!c) return kStatusFailed;
    options.last = *c;
  }
  const auto text = read_text_file(o.svg);
  if (!text) return kStatusFailed;
  std::vector<std::string> warnings;
  const auto imported = formats::import_svg_font(*text, options, warnings);
  for (const std::string& w : warnings) error(o.svg, w);
  if (!imported.ok()) {
    error(o.svg, imported.error().text());
    return kStatusFailed;
  }
  const fontfile::WriteResult r = fontfile::write_font(imported.value());
  if (!r.ok()) {
    error(o.svg, r.error);
    return kStatusFailed;
  }
  return write_output(o.out, r.bytes) ? kStatusOk : kStatusFailed;
}

}  // namespace

Runner add_import_svg(CLI::App& app) {
  auto o = std::make_shared<ImportSvgOptions>();
  CLI::App* sub = app.add_subcommand("import-svg", "Make a font from a single-line SVG font");
  sub->add_option("SVG", o->svg, "the SVG font file")->required();
  sub->add_option("-o,--output", o->out, "the font file to write; - is standard output")
      ->required();
  sub->add_option("--cap", o->cap, "grid units the font's cap-height becomes (default 21)")
      ->check(CLI::Range(formats::kMinSvgCap, formats::kMaxSvgCap));
  sub->add_option("--first", o->first, "the lowest code to import: a character, 0xNN or a number");
  sub->add_option("--last", o->last, "the highest code to import");
  sub->footer(
      "Example:\n  strokefont import-svg EMSReadability.svg -o ems.skf --cap 20\n\n"
      "Curves are flattened to within a quarter grid unit and Z closes with a line; points are\n"
      "rounded to the grid, and a subpath that shrinks to one point stays a dot.");
  return [o] { return run_import_svg(*o); };
}

}  // namespace strokefont
