// The options every picture takes: colours and the line weight.
#pragma once

#include <CLI/CLI.hpp>
#include <optional>
#include <string>

#include "draw/picture.h"

namespace strokefont {

struct DrawOptions {
  std::string fg = "black";
  std::string bg = "white";
  double weight = 1.0;  // the line width in grid units, so that it scales with the size
};

void add_draw_options(CLI::App* sub, DrawOptions& o);
// The colours as parsed; std::nullopt after saying which one is wrong.
std::optional<draw::Style> style_of(const DrawOptions& o);

// Draws the picture in the format the output's name asks for and writes it; false after
// saying why.
bool write_picture(const draw::Picture& p, const std::string& path);

}  // namespace strokefont
