// --fallback FONT, as often as wanted: the fonts a text's characters are drawn from, in order,
// when the font cannot draw them; each in the code page its own prefix text names.
#pragma once

#include <CLI/CLI.hpp>
#include <optional>
#include <string>
#include <vector>

#include "draw/layout.h"
#include "fontfile/load.h"
#include "formats/encoding.h"

namespace strokefont {

void add_fallback_option(CLI::App* sub, std::vector<std::string>& paths);

// The fallback fonts, loaded, and as the layout takes them. It holds the fonts the layout
// points at: it moves, and is not copied.
class FallbackFonts {
 public:
  FallbackFonts() = default;
  FallbackFonts(FallbackFonts&&) = default;
  FallbackFonts& operator=(FallbackFonts&&) = default;
  FallbackFonts(const FallbackFonts&) = delete;
  FallbackFonts& operator=(const FallbackFonts&) = delete;

  // Each font read and loaded; std::nullopt after saying which could not be.
  static std::optional<FallbackFonts> load(const std::vector<std::string>& paths);
  const std::vector<draw::LayoutFont>& layout() const { return layout_; }

 private:
  std::vector<fontfile::LoadedFont> fonts_;
  std::vector<draw::LayoutFont> layout_;
};

// The fonts a text is set in: the font, the code page it is read by (--encoding when given,
// else its own), and its fallbacks, each read and loaded with its limits said.
struct TextFonts {
  fontfile::LoadedFont font;
  formats::Encoding encoding;
  FallbackFonts fallbacks;
};
// std::nullopt after saying which font could not be read.
std::optional<TextFonts> load_text_fonts(const std::string& font, formats::Encoding given,
                                         const std::vector<std::string>& fallbacks);

// The font and its fallbacks: inputs that no output may replace.
std::vector<std::string> font_inputs(const std::string& font,
                                     const std::vector<std::string>& fallbacks);

}  // namespace strokefont
