// strokefont export-otf FONT -o OUT.ttf|.otf|.woff2 [--weight W] [--units-per-em N] [--family NAME]
// [--style NAME] [--single-line]: the font as an installable outline font, every line widened by a
// round pen, or as a single-line font whose contours retrace the lines.
#include <cctype>
#include <memory>
#include <string_view>

#include "formats/otf.h"
#include "strokefont/arguments.h"
#include "strokefont/common.h"
#include "strokefont/encoding_option.h"
#include "strokefont/subcommands.h"

namespace strokefont {

namespace {

// What the parse fills. `outline` goes to the converter as it is, once the run has settled its
// encoding and container.
struct ExportOtfOptions {
  std::string font, out;
  formats::OutlineFontOptions outline;
};

// TrueType outlines for .ttf and .otf (and for standard output, a pipe or a device), the same
// compressed for .woff2.
const OutputKinds kOutlineOutput = {{".ttf", true}, {".otf", true}, {".woff2", true}};

// By the extension in any case, as the output check takes it: .WOFF2 is WOFF2 too.
formats::OutlineContainer container_of(const std::string& out) {
  // With no dot search, just a comparison of the last six characters: "Sans.WOFF2" has 10, so the
  // substring starts at 4 and gives ".WOFF2", lowered to ".woff2".
  const std::string_view woff2 = ".woff2";
  // Keeps the subtraction below from wrapping on short paths such as "-". A path that is nothing
  // but ".woff2" also ends here, as Sfnt.
  if (out.size() <= woff2.size()) return formats::OutlineContainer::Sfnt;
  std::string end = out.substr(out.size() - woff2.size());
  // std::tolower is undefined for negative values other than EOF, which a plain char of a
  // non-ASCII path can be; hence the cast to unsigned char.
  for (char& c : end) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return end == woff2 ? formats::OutlineContainer::Woff2 : formats::OutlineContainer::Sfnt;
}

// Takes the options by value because it overwrites the encoding and the container; the parsed
// struct held by the runner stays as it was.
int run_export_otf(ExportOtfOptions o) {
  if (!output_allowed(o.out, kOutlineOutput, {o.font})) return kStatusFailed;
  const auto font = load_font_file(o.font);
  if (!font) return kStatusFailed;
  warn_limits(o.font, *font);
  // The field goes in as the command line's value or the default and comes back as the page to
  // use. This needs the loaded font, whose own line may decide, and must precede the conversion.
  o.outline.encoding = font_encoding(o.font, *font, o.outline.encoding);
  o.outline.container = container_of(o.out);
  const auto made = formats::outline_font(*font, o.outline);
  // A failed conversion returns before write_output, so nothing is written for it.
  if (!made.ok()) {
    error(o.font, error_text(made.error()));
    return kStatusFailed;
  }
  // Warnings are said but leave the status alone; the last line of this function looks only at the
  // source font's limits.
  for (const formats::Error& w : made.value().warnings) error(o.font, "warning: " + error_text(w));
  if (!write_output(o.out, made.value().bytes)) return kStatusFailed;
  return font->within_limits() ? kStatusOk : kStatusOutOfLimits;
}

}  // namespace

Runner add_export_otf(CLI::App& app) {
  auto o = std::make_shared<ExportOtfOptions>();
  CLI::App* sub = app.add_subcommand(
      "export-otf",
      "Write the font as an installable outline font (TrueType-flavoured OpenType or WOFF2)");
  sub->add_option("FONT", o->font, "the font file (.skf)")->required();
  sub->add_option("-o,--output", o->out,
                  "the font to write: .ttf or .otf (TrueType outlines), .woff2 (the same, "
                  "compressed); - is standard output, as TrueType")
      ->required();
  // Kept as a pointer so that --single-line can exclude it below: a contour that retraces its line
  // has no pen width, and giving both options is a parse error.
  CLI::Option* weight =
      sub->add_option("--weight", o->outline.weight, "the pen's width in grid units (default 1)")
          ->check(number_in(formats::kMinOutlineWeight, formats::kMaxOutlineWeight));
  sub->add_flag("--single-line", o->outline.single_line,
                "each run of strokes as a contour that goes out along the line and back, for "
                "cutting, engraving and plotting programs (style Single Line by default)")
      ->excludes(weight);
  sub->add_option("--units-per-em", o->outline.units_per_em,
                  "font units from the descender line to the cap line (default 1000)")
      ->check(whole_number_in(formats::kMinUnitsPerEm, formats::kMaxUnitsPerEm));
  sub->add_option("--family", o->outline.family,
                  "the family name (default: the font's name from the prefix record, else the "
                  "header's)");
  sub->add_option("--style", o->outline.style,
                  "the style name, whose words give the weight class and italic flag (default "
                  "Regular, or Single Line)");
  // No default is named, so the help says that the font's own line decides, which matches what
  // font_encoding does in the run.
  add_encoding_option(sub, o->outline.encoding);
  sub->footer(
      "Example:\n  strokefont export-otf /usr/share/skrib/sans.skf -o SkribSans.ttf --weight 2 "
      "--family 'Skrib Sans'\n\n"
      "Each glyph's lines are widened by a round pen and united into outlines that do not "
      "overlap; a dot becomes a disc. Codes without a character (in Latin-1 those below 0x20 and "
      "0x7f) are left out. An advance is the width times units-per-em over the cap-to-descender "
      "distance, rounded. With --single-line a run of points p0 ... pn is the contour p0 ... pn "
      "... p1, a dot two points one font unit apart: it encloses nothing, so that ordinary text "
      "programs show almost nothing, and the machine follows the line.");
  return [o] { return run_export_otf(*o); };
}

}  // namespace strokefont
