// The built commands as the end-to-end tests run them, the files such a test hands them, and
// Debian's Hershey fonts, the real fonts many figures of the tests were measured on.
#pragma once

#include <string>
#include <vector>

#include "fontfile/load.h"
#include "support/run.h"

namespace fixture {

extern const std::string kStrokefont;  // the strokefont this build made
extern const std::string kSkrib;       // the skrib this build made

Run strokefont(const std::vector<std::string>& args, const RunOptions& options = {});
// Options that add "NAME=value" entries to the command's environment.
RunOptions with_env(std::vector<std::string> env);

// Writes text to a fresh file under the test's temporary folder and returns its path.
std::string temp_text(const std::string& name, const std::string& text);
// A font file read and loaded; a file that cannot be read loads as an empty one.
fontfile::LoadedFont load_font(const std::string& path);

// Debian's Hershey fonts: "/usr/share/hershey-fonts/NAME.jhf". The tests' figures hold for the
// files whose checksums tests/hershey.sha256 lists; a file that differs from its checksum is
// said as a test failure naming it, once, so that a changed package reads as such and not as a
// fault of the importer.
extern const std::string kHersheyDir;
std::string hershey_font(const std::string& name);
// The names (without ".jhf") of the Hershey fonts installed, sorted; empty without the package.
std::vector<std::string> hershey_font_names();

}  // namespace fixture
