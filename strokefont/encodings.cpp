// strokefont encodings: the code pages --encoding takes, each with the other names it goes by.
#include <iostream>
#include <memory>

#include "formats/encoding.h"
#include "strokefont/common.h"
#include "strokefont/subcommands.h"

namespace strokefont {

namespace {

// Builds the whole list in memory and writes it in one go, one line a code page, so that a single
// check of the stream covers it all.
int run_encodings() {
  if (!standard_output_allowed({})) return kStatusFailed;
  const std::vector<formats::CodePageNames> pages = formats::code_pages();
  std::string out;
  for (const formats::CodePageNames& p : pages) {
    out += p.name;
    if (!p.aliases.empty()) {
      // Lines the aliases up at column 20: a name of 6 characters gets 14 spaces. A name of 20 or
      // more still gets one, and the size test keeps the unsigned subtraction from wrapping.
      out += std::string(p.name.size() < 20 ? 20 - p.name.size() : 1, ' ');
      for (size_t k = 0; k < p.aliases.size(); ++k) out += (k ? " " : "") + p.aliases[k];
    }
    out += '\n';
  }
  std::cout << out << std::flush;
  // The flush above comes first, so that a failed write already shows in the stream's state here.
  return std::cout ? kStatusOk : kStatusFailed;
}

}  // namespace

Runner add_encodings(CLI::App& app) {
  CLI::App* sub = app.add_subcommand(
      "encodings", "List the code pages --encoding takes, each with the other names it goes by");
  sub->footer(
      "Examples:\n"
      "  strokefont encodings\n"
      "  strokefont encodings | grep -i cyrillic\n\n"
      "Every single-byte character set the system's iconv converts whose letters, digits and\n"
      "space stand at their ASCII codes. Names are matched in any case, with or without\n"
      "hyphens (iso-8859-2, ISO8859-2, iso88592), and as users write them (mac-roman).");
  return [] { return run_encodings(); };
}

}  // namespace strokefont
