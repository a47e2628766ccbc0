/*
 * Loads the fonts a text is drawn from and pairs each with its code page. The main font follows
 * --encoding when it was given, while each fallback goes by its own prefix text. One font that
 * cannot be loaded makes the whole load fail, so callers never get a partial set.
 */
#include "strokefont/fallback_option.h"

#include "strokefont/common.h"
#include "strokefont/encoding_option.h"

namespace strokefont {

namespace {

// A fallback font's code page is the one its Encoding line names (--encoding is the main
// font's); Latin-1 without one, or, said once, when the line names none.
formats::Encoding own_encoding(const std::string& path, const fontfile::LoadedFont& font) {
  std::vector<formats::Says> notes;
  const formats::Encoding e = formats::font_encoding(font.text_bytes(), std::nullopt, notes);
  say_encoding_notes(path, notes);
  return e;
}

}  // namespace

void add_fallback_option(CLI::App* sub, std::vector<std::string>& paths) {
  // One value for each --fallback, so that a positional argument after it is not swallowed, and
  // take_all keeps the values of repeated options in the order given.
  sub->add_option("--fallback", paths,
                  "a font (.skf) to draw the characters the font cannot from, in the code page it "
                  "names; give it again for more, tried in order")
      ->option_text("FONT")
      ->expected(1)
      ->take_all();
}

std::optional<FallbackFonts> FallbackFonts::load(const std::vector<std::string>& paths) {
  FallbackFonts f;
  // Only saves reallocation; the pointers stay valid because they are taken in the second loop,
  // after the last push_back.
  f.fonts_.reserve(paths.size());
  for (const std::string& path : paths) {
    auto font = load_font_file(path);
    if (!font) return std::nullopt;
    warn_limits(path, *font);
    f.fonts_.push_back(std::move(*font));
  }
  // Pointers into fonts_, which no longer grows.
  for (size_t k = 0; k < f.fonts_.size(); ++k)
    f.layout_.push_back({&f.fonts_[k], own_encoding(paths[k], f.fonts_[k])});
  // Moving is harmless to the pointers in layout_: a moved vector hands over its storage, so the
  // fonts keep their addresses. A copy would point into the old object, which is why copying is
  // deleted.
  return f;
}

std::optional<TextFonts> load_text_fonts(const std::string& font, formats::Encoding given,
                                         const std::vector<std::string>& fallbacks) {
  auto loaded = load_font_file(font);
  if (!loaded) return std::nullopt;
  warn_limits(font, *loaded);
  const formats::Encoding encoding = font_encoding(font, *loaded, given);
  auto more = FallbackFonts::load(fallbacks);
  if (!more) return std::nullopt;
  return TextFonts{std::move(*loaded), encoding, std::move(*more)};
}

std::vector<std::string> font_inputs(const std::string& font,
                                     const std::vector<std::string>& fallbacks) {
  std::vector<std::string> inputs = {font};
  inputs.insert(inputs.end(), fallbacks.begin(), fallbacks.end());
  return inputs;
}

}  // namespace strokefont
