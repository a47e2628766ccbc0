// strokefont check FONT... [--json]: every limit each font breaks, and what is legal but
// suspicious; with several fonts, a total line last.
#include <memory>

#include "formats/check.h"
#include "strokefont/common.h"
#include "strokefont/subcommands.h"

namespace strokefont {

namespace {

struct CheckOptions {
  std::vector<std::string> fonts;
  bool json = false;
};

formats::FileFindings check_one(const std::string& path) {
  formats::FileFindings f;
  f.file = path;
  if (const auto font = load_font_file(path, true, &f.error))
    f.findings = formats::check_font(*font);
  return f;
}

// 1 when a font could not be checked, else 2 when one lies outside the limits, else 0.
int worst_status(const std::vector<formats::FileFindings>& all) {
  int status = kStatusOk;
  for (const formats::FileFindings& f : all) {
    if (!f.findings) return kStatusFailed;
    if (formats::error_count(*f.findings)) status = kStatusOutOfLimits;
  }
  return status;
}

int run_check(const CheckOptions& o) {
  if (!standard_output_allowed(o.fonts)) return kStatusFailed;
  std::vector<formats::FileFindings> all;
  std::string text;
  for (const std::string& path : o.fonts) {
    all.push_back(check_one(path));
    // Each font's lines as soon as it is checked, so that a long list shows its progress.
    const formats::FileFindings& f = all.back();
    if (!o.json && f.findings && !write_output("-", formats::findings_text(f.file, *f.findings)))
      return kStatusFailed;
  }
  if (o.json) {
    if (all.size() == 1 && !all[0].findings) return kStatusFailed;
    text = all.size() == 1 ? formats::findings_json(all[0].file, *all[0].findings)
                           : formats::findings_json(all);
  } else if (all.size() > 1) {
    text = formats::findings_total(all);
  }
  if (!write_output("-", text)) return kStatusFailed;
  return worst_status(all);
}

}  // namespace

Runner add_check(CLI::App& app) {
  auto o = std::make_shared<CheckOptions>();
  CLI::App* sub =
      app.add_subcommand("check", "List the limits fonts break (errors) and what looks wrong");
  sub->add_option("FONT", o->fonts, "the font files (.skf); any file is checked")->required();
  sub->add_flag("--json", o->json,
                "the same findings as a JSON object; with several fonts, an array of them");
  sub->footer(
      "Example:\n  strokefont check /usr/share/skrib/sans.skf\n  strokefont check *.skf\n\n"
      "One line a finding, as FONT:0xPOS: error|warning: text, and a summary line for each font;\n"
      "with several fonts, a total line last. Status 0 when every font lies within the limits\n"
      "(with warnings or not), 2 when one lies outside them, 1 when one could not be checked.");
  return [o] { return run_check(*o); };
}

}  // namespace strokefont
