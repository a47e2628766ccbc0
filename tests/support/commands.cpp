/*
 * Gives the end-to-end tests short ways to start the built commands, to make their input files and
 * to reach the installed Hershey fonts. The commands go through run(), and the text and font files
 * through the fixture's write_temp() and read_file(). hershey_font() compares a font with its
 * listed checksum the first time the font is asked for in a process, and returns the path whatever
 * the comparison found.
 */
#include "support/commands.h"

#include <dirent.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

#include "support/fixture.h"

namespace fixture {

const std::string kStrokefont = STROKEFONT_BINARY;
const std::string kSkrib = SKRIB_BINARY;
const std::string kHersheyDir = "/usr/share/hershey-fonts";

Run strokefont(const std::vector<std::string>& args, const RunOptions& options) {
  return run(kStrokefont, args, options);
}

RunOptions with_env(std::vector<std::string> env) {
  RunOptions o;
  o.extra_env = std::move(env);
  return o;
}

std::string temp_text(const std::string& name, const std::string& text) {
  return write_temp(name, Bytes(text.begin(), text.end()));
}

fontfile::LoadedFont load_font(const std::string& path) {
  const std::string s = read_file(path);
  const Bytes b(s.begin(), s.end());
  return fontfile::load_font(fontfile::ByteView(b.data(), b.size()));
}

namespace {

// "name.jhf" -> its sha256 in hex, as tests/hershey.sha256 (sha256sum's output) lists them.
std::map<std::string, std::string> measured_checksums() {
  std::map<std::string, std::string> sums;
  std::ifstream in(HERSHEY_SHA256);
  std::string sum, file;
  while (in >> sum >> file) sums[file] = sum;
  return sums;
}

std::string sha256_of(const std::string& path) {
  const Run r = run("/usr/bin/sha256sum", {path});
  // sha256sum prints the sum, then the name, so the first word is the sum. When the program cannot
  // start, the output is empty and so is the sum, which then matches no listed one.
  std::istringstream first(r.out);
  std::string sum;
  first >> sum;
  return sum;
}

}  // namespace

std::string hershey_font(const std::string& name) {
  static const std::map<std::string, std::string> measured = measured_checksums();
  static std::map<std::string, bool> checked;
  static std::mutex m;
  const std::string file = name + ".jhf", path = kHersheyDir + "/" + file;
  const std::lock_guard<std::mutex> lock(m);
  if (!checked.count(file) && file_exists(path)) {
    // Marked before the comparison, so a font that fails it is reported once and not on each call.
    // A font that is not installed stays unmarked and is looked for again.
    checked[file] = true;
    const auto it = measured.find(file);
    if (it == measured.end())
      ADD_FAILURE() << path << " is not among the Hershey files the tests were measured on ("
                    << HERSHEY_SHA256 << ")";
    else if (const std::string sum = sha256_of(path); sum != it->second)
      ADD_FAILURE() << path << " differs from the file the tests were measured on: its sha256 is "
                    << sum << ", " << HERSHEY_SHA256 << " has " << it->second
                    << "; the hershey-fonts-data package has changed, and figures taken from "
                       "this font may no longer hold";
  }
  return path;
}

std::vector<std::string> hershey_font_names() {
  std::vector<std::string> names;
  if (DIR* d = ::opendir(kHersheyDir.c_str())) {
    while (const dirent* e = ::readdir(d)) {
      const std::string n = e->d_name;
      // A name must be longer than the ending itself: "romans.jhf" has 10 characters, matches from
      // index 6 and gives "romans".
      if (n.size() > 4 && n.compare(n.size() - 4, 4, ".jhf") == 0)
        names.push_back(n.substr(0, n.size() - 4));
    }
    ::closedir(d);
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace fixture
