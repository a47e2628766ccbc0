// The findings of strokefont check: the limits a font breaks, and what is legal but suspicious.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fontfile/load.h"

namespace strokefont {

struct Finding {
  int64_t pos = 0;  // the file position it is about
  bool is_error = false;
  std::string text;
};

// Errors are the font's limit breaks; the rest are warnings. Ordered by position.
std::vector<Finding> check_font(const fontfile::LoadedFont& font);

}  // namespace strokefont
