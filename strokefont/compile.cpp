// strokefont compile JSON -o FONT: a font file from its JSON form.
#include <memory>

#include "formats/json_form.h"
#include "strokefont/common.h"
#include "strokefont/subcommands.h"

namespace strokefont {

namespace {

// Filled in by the command line parser through the references add_compile registers, and only read
// once run_compile starts.
struct CompileOptions {
  std::string json;
  std::string out;
};

int run_compile(const CompileOptions& o) {
  if (!output_allowed(o.out, kFontOutput, {o.json})) return kStatusFailed;
  const auto text = read_text_file(o.json);
  if (!text) return kStatusFailed;
  // The first 512 bytes are enough to tell the kind; substr from 0 clamps, so a shorter or even
  // empty file is passed whole.
  if (!is_kind(o.json, std::string_view(*text).substr(0, 512), formats::FileKind::Json))
    return kStatusFailed;
  const auto result = formats::compile_json(*text);
  // Returning here, before write_output, leaves an output file from an earlier run as it was when
  // the form does not compile.
  if (!result.ok()) {
    error(o.json, error_text(result.error()));
    return kStatusFailed;
  }
  return write_output(o.out, result.value()) ? kStatusOk : kStatusFailed;
}

}  // namespace

Runner add_compile(CLI::App& app) {
  // The parser stores into these fields after this function has returned, so they live on the
  // heap; the returned lambda's copy of the pointer keeps them alive.
  auto o = std::make_shared<CompileOptions>();
  CLI::App* sub = app.add_subcommand("compile", "Write a font file from its JSON form");
  sub->add_option("JSON", o->json, "the JSON form (from export, or written by hand)")->required();
  sub->add_option("-o,--output", o->out, "the font file to write; - is standard output")
      ->required();
  sub->footer(
      "Example:\n  strokefont compile /usr/share/skrib/sans.json -o sans.skf\n\n"
      "With the \"layout\" that export writes, an unedited export compiles back to the same "
      "bytes. Without it, definitions are laid out in code order and identical ones shared.");
  return [o] { return run_compile(*o); };
}

}  // namespace strokefont
