// --fallback FONT, as often as wanted: the fonts a text's characters are drawn from, in order,
// when the font cannot draw them; each in the code page its own prefix text names.
#pragma once

#include <CLI/CLI.hpp>
#include <optional>
#include <string>
#include <vector>

#include "draw/layout.h"
#include "fontfile/load.h"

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

}  // namespace strokefont
