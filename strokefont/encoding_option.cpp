#include "strokefont/encoding_option.h"

#include <map>
#include <string>

namespace strokefont {

void add_encoding_option(CLI::App* sub, formats::Encoding& encoding) {
  static const std::map<std::string, formats::Encoding> names = {
      {"latin1", formats::Encoding::Latin1},
      {"cp1252", formats::Encoding::Cp1252},
      {"cp437", formats::Encoding::Cp437}};
  sub->add_option("--encoding", encoding,
                  "how codes stand for characters: latin1 (code N is U+00NN; the default), "
                  "cp1252 or cp437")
      ->transform(CLI::CheckedTransformer(names))
      ->option_text("latin1|cp1252|cp437");
}

}  // namespace strokefont
