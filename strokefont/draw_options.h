// The options every picture takes: colours and the line weight.
#pragma once

#include <CLI/CLI.hpp>
#include <optional>
#include <string>

#include "strokefont/picture.h"

namespace strokefont {

struct DrawOptions {
  std::string fg = "black";
  std::string bg = "white";
  double weight = 1.0;  // the line width in grid units, so that it scales with the size
};

struct Style {
  Color fg;
  std::optional<Color> bg;
  Color guide{0.2, 0.45, 0.85, 0.55};
  Color box{0.85, 0.2, 0.2, 0.45};
  Color label{0.35, 0.35, 0.35, 1};
};

void add_draw_options(CLI::App* sub, DrawOptions& o);
// The colours as parsed; std::nullopt after saying which one is wrong.
std::optional<Style> style_of(const DrawOptions& o);

}  // namespace strokefont
