#include "strokefont/common.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>

namespace strokefont {

void error(std::string_view file, std::string_view message) {
  std::cerr << "strokefont: " << file << ": " << message << '\n';
}

void warn_limits(std::string_view file, const fontfile::LoadedFont& font) {
  for (const fontfile::LimitBreak& b : font.breaks) {
    char pos[32];
    std::snprintf(pos, sizeof pos, "0x%" PRIx64, static_cast<uint64_t>(b.pos));
    std::cerr << "strokefont: " << file << ':' << pos << ": warning: " << b.text << '\n';
  }
}

std::optional<fontfile::LoadedFont> load_font_file(const std::string& path) {
  const auto bytes = fontfile::read_file(path);
  if (!bytes) {
    error(path, std::strerror(errno));
    return std::nullopt;
  }
  return fontfile::load_font(fontfile::ByteView(bytes->data(), bytes->size()));
}

std::optional<std::string> read_text_file(const std::string& path) {
  const auto bytes = fontfile::read_file(path);
  if (!bytes) {
    error(path, std::strerror(errno));
    return std::nullopt;
  }
  return std::string(bytes->begin(), bytes->end());
}

namespace {

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t r = ::write(fd, bytes.data(), bytes.size());
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(r));
  }
  return true;
}

}  // namespace

bool write_output(const std::string& path, std::string_view bytes) {
  if (path == "-") {
    if (write_all(STDOUT_FILENO, bytes)) return true;
    error("standard output", std::strerror(errno));
    return false;
  }
  const size_t slash = path.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  std::string temp = dir + "/.strokefont-XXXXXX";
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) {
    error(path, std::strerror(errno));
    return false;
  }
  // mkstemp makes the file for its owner only; the output gets what a new file would get.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd, 0666 & ~mask);
  bool ok = write_all(fd, bytes);
  int e = errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    e = errno;
  }
  if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
    ok = false;
    e = errno;
  }
  if (!ok) {
    ::unlink(temp.c_str());
    error(path, std::strerror(e));
  }
  return ok;
}

fontfile::FontDef font_of_glyphs(std::vector<fontfile::GlyphDef> glyphs) {
  fontfile::FontDef def;
  def.fields.header_size = static_cast<uint16_t>(fontfile::kPrefixSize);
  if (!glyphs.empty()) {
    def.header.first = static_cast<int8_t>(glyphs.front().code);
    def.header.nchrs = static_cast<int16_t>(glyphs.back().code - glyphs.front().code + 1);
  }
  def.glyphs = std::move(glyphs);
  return def;
}

std::string code_name(int code) {
  if (code >= 0x21 && code <= 0x7e) return std::string(1, static_cast<char>(code));
  char buf[8];
  std::snprintf(buf, sizeof buf, "0x%02x", code & 0xff);
  return buf;
}

std::string bytes_to_utf8(std::string_view bytes) {
  std::string out;
  for (const char c : bytes) {
    const auto b = static_cast<uint8_t>(c);
    if (b < 0x80) {
      out += c;
    } else {
      out += static_cast<char>(0xc0 | (b >> 6));
      out += static_cast<char>(0x80 | (b & 0x3f));
    }
  }
  return out;
}

std::optional<std::string> utf8_to_bytes(std::string_view text) {
  std::string out;
  for (size_t k = 0; k < text.size(); ++k) {
    const auto b = static_cast<uint8_t>(text[k]);
    if (b < 0x80) {
      out += static_cast<char>(b);
    } else if ((b == 0xc2 || b == 0xc3) && k + 1 < text.size() &&
               (static_cast<uint8_t>(text[k + 1]) & 0xc0) == 0x80) {
      out += static_cast<char>(((b & 0x03) << 6) | (static_cast<uint8_t>(text[k + 1]) & 0x3f));
      ++k;
    } else {
      return std::nullopt;
    }
  }
  return out;
}

}  // namespace strokefont
