/*
 * Runs the import and export of the two CAD font formats, with the format argument choosing
 * between them. Both directions check the output name before reading anything, then load, convert
 * and write. Import hands its result and a note on absent characters to finish_import, while
 * export writes the text itself. Helpers that refuse something have usually printed the reason, so
 * the callers just return the status.
 */
#include "strokefont/cad_files.h"

#include "formats/file_kind.h"
#include "formats/text.h"
#include "strokefont/common.h"
#include "strokefont/encoding_option.h"

namespace strokefont {

namespace {

// "; 3 characters of cp1251 are not in the file", naming them with --verbose.
std::string lacking(const std::vector<int>& codes, formats::Encoding e, bool verbose) {
  if (codes.empty()) return {};
  std::string s = "; " + std::to_string(codes.size()) +
                  (codes.size() == 1 ? " character" : " characters") + " of " +
                  formats::encoding_name(e) + " not in the file";
  if (!verbose) return s;
  s += ":";
  // Each code in the list must have a character in e, because the optional is dereferenced without
  // a test.
  for (const int c : codes) s += " " + formats::utf8_of(*formats::code_to_char(c, e));
  return s;
}

}  // namespace

void add_cad_import_options(CLI::App* sub, CadImportArgs& a, const char* input, const char* what) {
  sub->add_option(input, a.in, what)->required();
  sub->add_option("-o,--output", a.out, "the font file to write; - is standard output")->required();
  add_import_options(sub, a.import);
}

int run_cad_import(const CadImportArgs& a, formats::CadFormat format) {
  // The input is passed along so that an output naming the same file, even by another path, is
  // refused before any work.
  if (!output_allowed(a.out, kFontOutput, {a.in})) return kStatusFailed;
  const auto choice = import_choice(a.import);
  if (!choice) return kStatusFailed;
  formats::CadImportOptions options;
  options.source_name = base_name(a.in);
  options.skip_unfit = a.import.skip_unfit;
  options.encoding = a.import.encoding;
  options.cap = choice->cap;
  options.codes = choice->codes;
  const auto text = read_text_file(a.in);
  if (!text) return kStatusFailed;
  const auto wanted =
      format == formats::CadFormat::Lff ? formats::FileKind::Lff : formats::FileKind::Cxf;
  // The first 512 bytes are enough for the kind test, which prints its own message. A file of
  // unknown kind goes on to the importer, whose error then explains it.
  if (!is_kind(a.in, std::string_view(*text).substr(0, 512), wanted)) return kStatusFailed;
  const auto imported = formats::import_cad(*text, format, options);
  if (!imported.ok()) {
    error(a.in, error_text(imported.error()));
    return kStatusFailed;
  }
  const formats::CadImport& r = imported.value();
  return finish_import(a.in, a.out, {r.font, r.cap, r.skipped, r.notes}, a.import,
                       lacking(r.lacking, a.import.encoding, a.import.verbose));
}

void add_cad_export_options(CLI::App* sub, CadExportArgs& a, const char* extension) {
  sub->add_option("FONT", a.font, "the font file (.skf)")->required();
  sub->add_option("-o,--output", a.out,
                  std::string("the ") + extension + " file; - is standard output")
      ->required();
  add_encoding_option(sub, a.encoding);
}

int run_cad_export(CadExportArgs a, formats::CadFormat format) {
  const OutputKinds kinds = {{format == formats::CadFormat::Lff ? ".lff" : ".cxf", false}};
  if (!output_allowed(a.out, kinds, {a.font})) return kStatusFailed;
  const auto font = load_font_file(a.font);
  if (!font) return kStatusFailed;
  warn_limits(a.font, *font);
  // The arguments are a copy, so the encoding can be replaced here; the export and both warnings
  // below then use the same one.
  a.encoding = font_encoding(a.font, *font, a.encoding);
  const formats::CadExport e = formats::export_cad(*font, format, a.encoding);
  // What the export loses is reported but does not stop it: the file is still written.
  if (const std::string why = formats::left_out_warning(e, format, a.encoding); !why.empty())
    error(a.font, why);
  if (const std::string why = formats::widths_lost_warning(e, a.encoding); !why.empty())
    error(a.font, why);
  if (!write_output(a.out, e.text)) return kStatusFailed;
  // A font outside its limits is exported all the same, and the status tells a script about it.
  return font->within_limits() ? kStatusOk : kStatusOutOfLimits;
}

}  // namespace strokefont
