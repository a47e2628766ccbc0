// strokefont check FONT [--json]: every limit the font breaks, and what is legal but suspicious.
#include <memory>

#include "formats/check.h"
#include "strokefont/common.h"
#include "strokefont/subcommands.h"

namespace strokefont {

namespace {

struct CheckOptions {
  std::string font;
  bool json = false;
};

int run_check(const CheckOptions& o) {
  if (!standard_output_allowed({o.font})) return kStatusFailed;
  const auto font = load_font_file(o.font, true);
  if (!font) return kStatusFailed;
  const std::vector<formats::Finding> all = formats::check_font(*font);
  const std::string text =
      o.json ? formats::findings_json(o.font, all) : formats::findings_text(o.font, all);
  if (!write_output("-", text)) return kStatusFailed;
  return formats::error_count(all) ? kStatusOutOfLimits : kStatusOk;
}

}  // namespace

Runner add_check(CLI::App& app) {
  auto o = std::make_shared<CheckOptions>();
  CLI::App* sub =
      app.add_subcommand("check", "List the limits a font breaks (errors) and what looks wrong");
  sub->add_option("FONT", o->font, "the font file (.skf)")->required();
  sub->add_flag("--json", o->json, "the same findings as a JSON object");
  sub->footer(
      "Example:\n  strokefont check samples/sans.skf\n\n"
      "One line a finding, as FONT:0xPOS: error|warning: text, and a summary line last.\n"
      "Status 0 within the limits (with warnings or not), 2 outside them, 1 could not check.");
  return [o] { return run_check(*o); };
}

}  // namespace strokefont
