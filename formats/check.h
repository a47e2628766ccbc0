// The findings of strokefont check: the limits a font breaks, and what is legal but suspicious.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fontfile/load.h"

namespace formats {

struct Finding {
  int64_t pos = 0;  // the file position it is about
  bool is_error = false;
  std::string text;
};

// Errors are the font's limit breaks; the rest are warnings. Ordered by position.
std::vector<Finding> check_font(const fontfile::LoadedFont& font);
size_t error_count(const std::vector<Finding>& findings);

// "FILE:0xPOS: error|warning: text" a finding, then "FILE: within the format's limits; ..."
std::string findings_text(const std::string& file, const std::vector<Finding>& findings);
// The same as a JSON object: file, within_limits, errors, warnings, diagnostics.
std::string findings_json(const std::string& file, const std::vector<Finding>& findings);

}  // namespace formats
