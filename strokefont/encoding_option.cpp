#include "strokefont/encoding_option.h"

#include <string>

namespace strokefont {

void add_encoding_option(CLI::App* sub, formats::Encoding& encoding) {
  sub->add_option_function<std::string>(
         "--encoding",
         [&encoding](const std::string& name) {
           const formats::Result<formats::Encoding> e = formats::find_encoding(name);
           if (!e.ok()) throw CLI::ValidationError("--encoding", e.error().message);
           encoding = e.value();
         },
         "how codes stand for characters: any single-byte code page iconv converts (latin1, the "
         "default: code N is U+00NN; cp1252, cp437, iso-8859-2, koi8-r, ...; 'strokefont "
         "encodings' lists them)")
      ->option_text("NAME");
}

}  // namespace strokefont
