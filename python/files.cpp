#include "files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>

#include "fontfile/load.h"

namespace skrib_python {

namespace {

// The file the bytes are to replace: the path itself, or what a symbolic link names.
int final_path(const std::string& path, std::string& target, bool& exists, mode_t& mode,
               std::string& why) {
  struct stat st {};
  target = path;
  exists = ::lstat(path.c_str(), &st) == 0;
  if (!exists) return errno == ENOENT ? 0 : errno;
  if (S_ISLNK(st.st_mode)) {
    std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), &std::free);
    if (!real) return errno;
    target = real.get();
    if (::stat(target.c_str(), &st) != 0) return errno;
  }
  if (!S_ISREG(st.st_mode)) {
    why = S_ISDIR(st.st_mode) ? "is a directory" : "is not a regular file, so it is not replaced";
    return S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
  }
  mode = st.st_mode & 07777;
  return 0;
}

}  // namespace

int save_atomically(const std::string& path, std::string_view bytes, std::string& why) {
  std::string target;
  bool exists = false;
  mode_t mode = 0;
  if (const int e = final_path(path, target, exists, mode, why)) return e;
  const size_t slash = target.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : target.substr(0, slash + 1);
  std::string temp = dir + "/.skrib-XXXXXX";
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) return errno;
  if (!exists) {
    // mkstemp makes the file for its owner only; a new file gets what the umask leaves.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  int e = 0;
  if (::fchmod(fd, mode) != 0 || !fontfile::write_all(fd, bytes) || ::fsync(fd) != 0) e = errno;
  if (::close(fd) != 0 && e == 0) e = errno;
  if (e == 0 && ::rename(temp.c_str(), target.c_str()) != 0) e = errno;
  if (e != 0) ::unlink(temp.c_str());
  return e;
}

}  // namespace skrib_python
