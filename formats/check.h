// The findings of strokefont check: the limits a font breaks, and what is legal but suspicious.
#pragma once

#include <cstdint>
#include <optional>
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
// The same as a JSON object: file, within_limits, errors, warnings, diagnostics. A file name
// that is not UTF-8 is given with U+FFFD for each byte that is not.
std::string findings_json(const std::string& file, const std::vector<Finding>& findings);

// One of several fonts checked at once: its findings, or why it could not be read.
struct FileFindings {
  std::string file;
  std::optional<std::vector<Finding>> findings;
  std::string error;  // when there are no findings
};
// Several fonts as a JSON array, one object each as above, or {"file", "error"} for a font that
// could not be read.
std::string findings_json(const std::vector<FileFindings>& files);
// "3 fonts: 2 within the format's limits, 1 outside them; 4 errors, 2 warnings", a line.
std::string findings_total(const std::vector<FileFindings>& files);

}  // namespace formats
