/*
 * Turns the text after --encoding into a code page while the command line is parsed, then settles
 * at run time which page a font is read by. The option's callback fills the caller's variable and
 * sets one process-wide flag, which the later functions consult, so they give a useful answer only
 * after parsing.
 */
#include "strokefont/encoding_option.h"

#include <string>

#include "strokefont/common.h"

namespace strokefont {

namespace {

// Whether the command line gave --encoding: one subcommand runs a process.
bool g_given = false;

}  // namespace

// The callback keeps a reference to `encoding`, so that variable must live until parsing is over.
// `by_default` changes only the help text, not the value.
void add_encoding_option(CLI::App* sub, formats::Encoding& encoding, const char* by_default) {
  sub->add_option_function<std::string>(
         "--encoding",
         [&encoding](const std::string& name) {
           const formats::Result<formats::Encoding> e = formats::find_encoding(name);
           // Thrown before either assignment, so a bad name leaves `encoding` and the flag
           // untouched.
           if (!e.ok()) throw CLI::ValidationError("--encoding", e.error().message);
           encoding = e.value();
           g_given = true;
         },
         std::string("how codes stand for characters: any single-byte code page iconv converts "
                     "(cp1252, cp437, iso-8859-2, koi8-r, ...; 'strokefont encodings' lists "
                     "them); by default ") +
             (by_default ? by_default
                         : "the font's own Encoding line, else latin1 (code N is U+00NN)"))
      ->option_text("NAME");
}

std::optional<formats::Encoding> given_encoding(formats::Encoding encoding) {
  // The value alone cannot tell an explicit latin1 from the default latin1; the flag can.
  if (!g_given) return std::nullopt;
  return encoding;
}

void say_encoding_notes(const std::string& path, const std::vector<formats::Says>& notes) {
  for (const formats::Says& n : notes) error(path, "note: " + n.spelled(option_spelling));
}

formats::Encoding font_encoding(const std::string& path, const fontfile::LoadedFont& font,
                                formats::Encoding given) {
  std::vector<formats::Says> notes;
  const formats::Encoding e =
      formats::font_encoding(font.text_bytes(), given_encoding(given), notes);
  say_encoding_notes(path, notes);
  return e;
}

}  // namespace strokefont
