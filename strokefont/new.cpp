// strokefont new FONT: a new, empty font to draw in (strokefont edit), in a code range of the
// user's choosing, with the guide lines of the user's grid.
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <tuple>

#include "fontfile/grid.h"
#include "fontfile/records.h"
#include "fontfile/writer.h"
#include "formats/code_choice.h"
#include "formats/json_form.h"
#include "strokefont/arguments.h"
#include "strokefont/common.h"
#include "strokefont/encoding_option.h"
#include "strokefont/new_font.h"
#include "strokefont/subcommands.h"

namespace strokefont {

namespace {

// Has to match the four bytes of the array that name_bytes fills.
constexpr size_t kNameLength = 4;

// The highest first code as messages write a code: "0x7f".
std::string max_first_code() {
  char buf[8];
  std::snprintf(buf, sizeof buf, "0x%02x", fontfile::kMaxFirstCode);
  return buf;
}

// A shorter name is padded with zero bytes: "AB" becomes 0x41, 0x42, 0, 0. A longer one would be
// cut without a word, so new_font checks the length first.
std::array<uint8_t, 4> name_bytes(const std::string& name) {
  std::array<uint8_t, 4> out{};
  for (size_t k = 0; k < out.size() && k < name.size(); ++k) out[k] = static_cast<uint8_t>(name[k]);
  return out;
}

}  // namespace

// The parser keeps references to o's members, so o must live until parsing is done. The checks set
// here refuse a bad value while the command line is read; new_font repeats them, since its options
// need not have come through a parser.
void add_new_font_options(CLI::App* sub, NewFontOptions& o) {
  sub->add_option("--name", o.name, "the font's name, up to 4 characters (default: NEW)")
      ->check(CLI::Validator(
          [](const std::string& s) {
            // A validator returns its complaint, and an empty string means the value is accepted.
            return s.empty() || s.size() > kNameLength ? s + " is not 1 to 4 characters" : "";
          },
          "", ""));
  // A line outside the grid's coordinates is one no stroke can reach.
  const std::string grid = " on the grid, " + fontfile::grid_range() + " (default: ";
  // The help text shows the value each line holds at this moment, so o must still have its
  // defaults when this is called.
  for (const auto& [name, line, value] : {std::tuple{"--cap", &o.cap, "the cap line"},
                                          {"--base", &o.base, "the base line"},
                                          {"--dec", &o.dec, "the descender line"}})
    sub->add_option(name, *line, value + grid + std::to_string(*line) + ")")
        ->check(whole_number_in(fontfile::kMinCoordinate, fontfile::kMaxCoordinate));
  // Both codes are kept as text: a character's code depends on the encoding, which may come later
  // on the command line. new_font turns them into numbers.
  sub->add_option("--first", o.first,
                  "the first code of the font's range: a character, 0xNN or a number "
                  "(default: 0x20; at most " +
                      max_first_code() + ")");
  sub->add_option("--last", o.last, "the last code of the font's range (default: 0x7e)");
  add_encoding_option(sub, o.encoding,
                      "latin1 (code N is U+00NN), which writes no Encoding line; another writes "
                      "its name in the font's text");
}

// Checks every option before building anything and returns the first error, with the name of the
// option at fault as its third part. The later steps rely on these checks: the header fields are
// narrow integers filled by plain casts, and the space's width assumes that cap lies above base.
fontfile::Result<std::vector<uint8_t>> new_font(const NewFontOptions& o) {
  if (o.name.empty() || o.name.size() > kNameLength)
    return fontfile::Error{"", "\"" + o.name + "\" is not 1 to 4 characters", "name"};
  const auto first = formats::code_named(o.first, o.encoding);
  if (!first.ok()) return fontfile::Error{"", first.error().message, "first"};
  const auto last = formats::code_named(o.last, o.encoding);
  if (!last.ok()) return fontfile::Error{"", last.error().message, "last"};
  // The header's first code is a signed byte.
  if (first.value() > fontfile::kMaxFirstCode)
    return fontfile::Error{
        "", o.first + " lies above " + max_first_code() + ", the highest first code", "first"};
  // Equal codes pass and make a font with a range of one code.
  if (last.value() < first.value())
    return fontfile::Error{"", o.last + " lies below the first code " + o.first, "last"};
  for (const auto& [name, line] : {std::pair{"cap", o.cap}, {"base", o.base}, {"dec", o.dec}})
    if (!fontfile::fits_grid(line))
      return fontfile::Error{"",
                             std::to_string(line) + " lies outside the grid, " +
                                 fontfile::grid_range() + ", where no stroke reaches it",
                             name};
  // Cap must lie strictly above base, but base may equal the descender line, for a font with no
  // descenders: 14, 0, 0 passes and 0, 0, -7 does not. The error names cap whichever of the lines
  // is out of place.
  if (!(o.cap > o.base && o.base >= o.dec))
    return fontfile::Error{"", "the lines must stand cap above base, base not below descender",
                           "cap"};

  fontfile::FontDef def;
  // The font remembers its code page (a Latin-1 font says nothing, as every older font).
  def.text = formats::with_encoding_line(o.name + ", a stroked font made with strokefont new",
                                         o.encoding, fontfile::kLastTextEnd);
  def.fields.header_size = fontfile::kPrefixSize;
  def.fields.font_name = name_bytes(o.name);
  def.fields.font_major = def.fields.min_major = 1;
  def.header.sig = '+';
  def.header.first = static_cast<int8_t>(first.value());
  // Both ends count, so 0x20 to 0x7e makes 126 - 32 + 1 = 95 codes.
  def.header.nchrs = static_cast<int16_t>(last.value() - first.value() + 1);
  def.header.org_to_cap = static_cast<int8_t>(o.cap);
  def.header.org_to_base = static_cast<int8_t>(o.base);
  def.header.org_to_dec = static_cast<int8_t>(o.dec);
  // The name is stored twice, here in the header and above in the prefix fields, and both copies
  // come from the same four bytes.
  const auto fntname = name_bytes(o.name);
  std::copy(fntname.begin(), fntname.end(), def.header.fntname.begin());
  // The space is the only glyph defined, and only when the range contains it; a font from A to Z
  // starts with no glyphs at all.
  if (first.value() <= 0x20 && last.value() >= 0x20) {
    fontfile::GlyphDef space;
    space.code = 0x20;
    // Multiplies before dividing, as 3 / 5 alone is 0 in whole numbers. A cap height of 14 gives
    // 42 / 5 = 8; a height of 1 would give 0 and is raised to 1.
    space.width = static_cast<int8_t>(std::max(1, (o.cap - o.base) * 3 / 5));
    space.strokes = formats::text_to_strokes("").value();  // the end word alone
    def.glyphs.push_back(std::move(space));
  }
  // The writer can still refuse the definition, and its error is passed on unchanged.
  auto written = fontfile::write_font(def);
  if (!written.ok()) return written.error();
  return std::move(written.value().bytes);
}

// Returns false only after the reason has been said, so callers add no message of their own. The
// font is built completely in memory before the output is touched, so a bad option leaves no file
// behind.
bool write_new_font(const std::string& path, const NewFontOptions& o) {
  struct stat st {};
  // lstat looks at the name itself and does not follow a link, so a symbolic link counts as
  // existing even when its target is missing.
  if (::lstat(path.c_str(), &st) == 0) {
    error(path, "already exists; a new font replaces no file (remove it, or choose another name)");
    return false;
  }
  const auto bytes = new_font(o);
  if (!bytes.ok()) {
    // Every error is of an option: said as the subcommand's, as its other option errors are.
    usage_error(error_text(bytes.error()));
    return false;
  }
  return write_output(path, bytes.value());
}

namespace {

// Held by a shared pointer in add_new, because the parser fills it after that function has
// returned and the runner reads it later still.
struct NewOptions {
  std::string out;
  NewFontOptions font;
};

}  // namespace

Runner add_new(CLI::App& app) {
  auto o = std::make_shared<NewOptions>();
  CLI::App* sub = app.add_subcommand("new", "Make a new, empty font to draw in");
  sub->add_option("FONT", o->out, "the font file to make (.skf); it must not exist yet")
      ->required();
  add_new_font_options(sub, o->font);
  sub->footer(
      "Examples:\n  strokefont new mine.skf --name MINE && strokefont edit mine.skf\n"
      "  strokefont edit mine.skf --new --first A --last Z\n\n"
      "The font holds the codes from --first to --last, each undefined (the editor's sheet\n"
      "shows them greyed, a click adds one) but the space, which gets a width of three fifths\n"
      "of the cap height. A file that exists is never replaced.");
  return [o] {
    // The list of inputs is empty because this subcommand reads no file. Whether the output
    // already exists is checked afterwards, in write_new_font.
    if (!output_allowed(o->out, kFontOutput, {})) return kStatusFailed;
    return write_new_font(o->out, o->font) ? kStatusOk : kStatusFailed;
  };
}

}  // namespace strokefont
