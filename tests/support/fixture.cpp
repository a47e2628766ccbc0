#include "support/fixture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fixture {

namespace {

void put16(Bytes& b, uint16_t v) {
  b.push_back(static_cast<uint8_t>(v & 0xff));
  b.push_back(static_cast<uint8_t>(v >> 8));
}

}  // namespace

Bytes prefix(const std::string& text, uint16_t header_size, const std::string& name,
             uint16_t font_size) {
  Bytes b(text.begin(), text.end());
  b.push_back(0x1a);
  put16(b, header_size);
  for (size_t k = 0; k < 4; ++k) b.push_back(k < name.size() ? static_cast<uint8_t>(name[k]) : 0);
  put16(b, font_size);
  for (int v : {1, 0, 1, 0}) b.push_back(static_cast<uint8_t>(v));
  b.resize(128, 0);
  return b;
}

Bytes header(uint8_t first, int16_t nchrs) {
  Bytes b{'S'};
  put16(b, static_cast<uint16_t>(nchrs));
  b.push_back(0);  // mystery
  b.push_back(first);
  put16(b, 0x0077);  // cdefs
  for (int v : {0, 40, 0, 0xf6}) b.push_back(static_cast<uint8_t>(v));
  for (char c : std::string("ABCD")) b.push_back(static_cast<uint8_t>(c));
  b.push_back(0);  // unused
  return b;
}

Bytes Font::bytes() const {
  Bytes b = prefix_bytes;
  const Bytes h = header(first, nchrs.value_or(static_cast<int16_t>(offsets.size())));
  b.insert(b.end(), h.begin(), h.end());
  for (uint16_t o : offsets) put16(b, o);
  for (size_t k = 0; k < offsets.size(); ++k) b.push_back(k < widths.size() ? widths[k] : 0);
  b.insert(b.end(), area.begin(), area.end());
  return b;
}

// The folder goes when the test process ends, made by it and not by a child it forked (a child
// that exits runs the same exit handlers): each test is a process of its own, and a suite that
// left its folders behind would fill the disk with a few hundred runs. SKRIB_KEEP_TEST_FILES
// keeps them, to look at what a failing test wrote.
std::string temp_dir() {
  // Never destroyed: the exit handler reads it after the statics are gone.
  static const std::string* const dir = [] {
    const char* base = std::getenv("TMPDIR");
    std::string tmpl = std::string(base && *base ? base : "/tmp") + "/skrib-test-XXXXXX";
    if (!::mkdtemp(tmpl.data())) std::abort();
    if (!std::getenv("SKRIB_KEEP_TEST_FILES")) {
      static const pid_t maker = ::getpid();
      std::atexit([] {
        if (::getpid() != maker) return;
        std::error_code ignored;
        std::filesystem::remove_all(temp_dir(), ignored);
      });
    }
    return new std::string(tmpl);
  }();
  return *dir;
}

std::string write_temp(const std::string& name, const Bytes& bytes) {
  const std::string path = temp_dir() + "/" + name;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  return path;
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

bool file_exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

}  // namespace fixture
