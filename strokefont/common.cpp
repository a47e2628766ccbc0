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

bool write_picture(const draw::Picture& p, const std::string& path) {
  const draw::Format f = draw::format_for(path);
  if (const std::string why = draw::cannot_draw(p, f); !why.empty()) {
    error(path, why);
    return false;
  }
  const std::string bytes = draw::picture_bytes(p, f);
  if (bytes.empty()) {
    error(path, "the picture could not be drawn (too large?)");
    return false;
  }
  return write_output(path, bytes);
}

}  // namespace strokefont
