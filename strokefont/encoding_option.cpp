#include "strokefont/encoding_option.h"

#include <string>

#include "strokefont/common.h"

namespace strokefont {

namespace {

// Whether the command line gave --encoding: one subcommand runs a process.
bool g_given = false;

}  // namespace

void add_encoding_option(CLI::App* sub, formats::Encoding& encoding) {
  sub->add_option_function<std::string>(
         "--encoding",
         [&encoding](const std::string& name) {
           const formats::Result<formats::Encoding> e = formats::find_encoding(name);
           if (!e.ok()) throw CLI::ValidationError("--encoding", e.error().message);
           encoding = e.value();
           g_given = true;
         },
         "how codes stand for characters: any single-byte code page iconv converts (cp1252, "
         "cp437, iso-8859-2, koi8-r, ...; 'strokefont encodings' lists them); by default the "
         "font's own Encoding line, else latin1 (code N is U+00NN)")
      ->option_text("NAME");
}

formats::Encoding font_encoding(const std::string& path, const fontfile::LoadedFont& font,
                                formats::Encoding given) {
  const std::string text = font.text_bytes();
  const auto line = formats::encoding_line(text);
  if (!line) return given;
  const formats::Result<formats::Encoding> declared = formats::find_encoding(line->name);
  if (!declared.ok()) {
    error(path, "note: the font's Encoding line names no code page (" + declared.error().message +
                    "); " + formats::encoding_name(given) + " is used");
    return given;
  }
  if (!g_given) return declared.value();
  if (given != declared.value())
    error(path, std::string("note: the font says Encoding: ") + line->name + "; --encoding " +
                    formats::encoding_name(given) + " is used instead");
  return given;
}

}  // namespace strokefont
