#include "fontfile/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <functional>
#include <random>
#include <string>

namespace fontfile {

namespace {

Error file_error(const std::string& path, int e, std::string message = {}) {
  Error error(path, message.empty() ? std::string(std::strerror(e)) : std::move(message));
  error.system_error = e;
  return error;
}

// Why a file that is not a regular one is not read, in words rather than EINVAL's text.
Error not_regular(const std::string& path, mode_t mode) {
  if (S_ISDIR(mode)) return file_error(path, EISDIR);
  const char* what = S_ISCHR(mode) || S_ISBLK(mode) ? "not a regular file (a device)"
                     : S_ISFIFO(mode)               ? "not a regular file (a pipe)"
                     : S_ISSOCK(mode)               ? "not a regular file (a socket)"
                                                    : "not a regular file";
  return file_error(path, EINVAL, what);
}

}  // namespace

std::string folder_of(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string saved_path(const std::string& given) {
  std::string path = given;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    char target[PATH_MAX];
    const ssize_t n = ::readlink(path.c_str(), target, sizeof target - 1);
    if (n <= 0) return path;
    const std::string t(target, static_cast<size_t>(n));
    path = t[0] == '/' ? t : folder_of(path) + "/" + t;
  }
  return path;
}

namespace {

// Closes the file, keeping the first failure's errno; `e` is 0 when all went well before.
int close_keeping(int fd, int e) {
  if (::close(fd) != 0 && e == 0) e = errno;
  return e;
}

// The rename is on the disk only once the folder is: flushed as well, where the system can.
void sync_folder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  (void)::fsync(fd);
  ::close(fd);
}

// A file in FOLDER that has no name yet (O_TMPFILE): a process killed while writing it (a long
// plot stopped with Ctrl-C) leaves nothing behind, where a named temporary file would stay. -1
// where the system or the file system cannot make one, or /proc, through which it is named,
// is not there; errno then says why.
int open_unnamed(const std::string& folder) {
#ifdef O_TMPFILE
  if (::access("/proc/self/fd", X_OK) != 0) {
    errno = EOPNOTSUPP;
    return -1;
  }
  return ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
#else
  (void)folder;
  errno = EOPNOTSUPP;
  return -1;
#endif
}

// Whether open_unnamed failed because unnamed files cannot be made there, rather than because
// the folder cannot be written.
bool unnamed_unsupported(int e) {
  return e == EOPNOTSUPP || e == EISDIR || e == EINVAL || e == ENOENT;
}

// Gives the unnamed file a name of its own in FOLDER, `.skrib-` and six letters, into `temp`;
// the errno when it cannot.
int name_unnamed(int fd, const std::string& folder, std::string& temp) {
  static constexpr char kLetters[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  const std::string proc = "/proc/self/fd/" + std::to_string(fd);
  std::random_device seed;
  std::minstd_rand pick(seed());
  for (int tries = 0; tries < 100; ++tries) {
    temp = folder + "/.skrib-";
    for (int i = 0; i < 6; ++i) temp += kLetters[pick() % (sizeof kLetters - 1)];
    if (::linkat(AT_FDCWD, proc.c_str(), AT_FDCWD, temp.c_str(), AT_SYMLINK_FOLLOW) == 0) return 0;
    if (errno != EEXIST) return errno;
  }
  return EEXIST;
}

// A new file beside TARGET, renamed over it once it is whole: made, with the mode and owner of
// `like` (or a new file's when null), written by `fill`, flushed and renamed. `shown` is the
// name the caller gave. On any failure the new file is removed, also when `fill` throws; where
// the system allows, it has no name until it is whole, so that nothing stays behind even when
// the process is killed.
Status write_new(const std::string& shown, const std::string& target, const struct stat* like,
                 const std::function<Status(int fd)>& fill) {
  const std::string folder = folder_of(target);
  std::string temp;
  int fd = open_unnamed(folder);
  const bool unnamed = fd >= 0;
  if (!unnamed && unnamed_unsupported(errno)) {
    temp = folder + "/.skrib-XXXXXX";
    fd = ::mkstemp(temp.data());
  }
  if (fd < 0) {
    const int e = errno;
    if (e == ENOENT || e == ENOTDIR)
      return file_error(shown, e, "cannot be made: the folder " + folder + " does not exist");
    return file_error(shown, e);
  }
  mode_t mode;
  if (like) {
    mode = like->st_mode & 07777;
    if (like->st_uid != ::geteuid() || like->st_gid != ::getegid())
      (void)!::fchown(fd, like->st_uid, like->st_gid);  // kept where the user may give it
  } else {
    // The file is made for its owner only; a new file gets what the umask leaves.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  Status filled = done();
  try {
    filled = ::fchmod(fd, mode) != 0 ? file_error(shown, errno) : fill(fd);
  } catch (...) {
    ::close(fd);
    if (!unnamed) ::unlink(temp.c_str());
    throw;
  }
  int e = 0;
  if (filled && ::fsync(fd) != 0) e = errno;
  if (filled && e == 0 && unnamed) e = name_unnamed(fd, folder, temp);
  const bool named = !unnamed || (filled && e == 0);
  e = close_keeping(fd, e);
  if (filled && e == 0 && ::rename(temp.c_str(), target.c_str()) != 0) e = errno;
  if (!filled || e != 0) {
    if (named) ::unlink(temp.c_str());
    return filled ? file_error(shown, e) : filled;
  }
  sync_folder(folder);
  return done();
}

std::function<Status(int)> writing(const std::string& shown, std::string_view bytes) {
  return [&shown, bytes](int fd) -> Status {
    if (!write_all(fd, bytes)) return file_error(shown, errno);
    return done();
  };
}

Error not_made(const std::string& path) {
  return Error(path, "the file could not be made; nothing was written");
}

// A device or a FIFO, opened as it is and written.
Status write_special(const std::string& path, const struct stat& st, std::string_view bytes) {
  const bool fifo = S_ISFIFO(st.st_mode);
  const int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | (fifo ? O_NONBLOCK : 0));
  if (fd < 0) {
    if (errno == ENXIO)
      return file_error(path, ENXIO, "a pipe that no process reads; nothing was written");
    return file_error(path, errno);
  }
  if (fifo) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  const int e = close_keeping(fd, write_all(fd, bytes) ? 0 : errno);
  if (e != 0) return file_error(path, e);
  return done();
}

// A file with other names, overwritten where it is, its room taken first.
Status write_in_place(const std::string& path, std::string_view bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return file_error(path, errno);
  const auto size = static_cast<off_t>(bytes.size());
  int e = 0;
  if (const int r = ::posix_fallocate(fd, 0, size); r != 0 && r != EOPNOTSUPP && r != EINVAL) e = r;
  if (e == 0 && (!write_all(fd, bytes) || ::ftruncate(fd, size) != 0 || ::fsync(fd) != 0))
    e = errno;
  e = close_keeping(fd, e);
  if (e != 0) return file_error(path, e);
  return done();
}

}  // namespace

Result<int> open_regular(const std::string& path, struct stat& st) {
  // O_NONBLOCK keeps the open of a FIFO from waiting for a writer; it is refused just below.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return file_error(path, errno);
  if (::fstat(fd, &st) != 0) {
    const int e = errno;
    ::close(fd);
    return file_error(path, e);
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    return not_regular(path, st.st_mode);
  }
  return fd;
}

Result<std::vector<uint8_t>> read_file(const std::string& path) {
  struct stat st {};
  const Result<int> opened = open_regular(path, st);
  if (!opened) return opened.error();
  const int fd = opened.value();
  std::vector<uint8_t> bytes;
  uint8_t chunk[1 << 16];
  for (;;) {
    const ssize_t r = ::read(fd, chunk, sizeof chunk);
    if (r > 0) {
      bytes.insert(bytes.end(), chunk, chunk + r);
    } else if (r < 0 && errno == EINTR) {
      continue;
    } else if (r < 0) {
      const int e = errno;
      ::close(fd);
      return file_error(path, e);
    } else {
      break;
    }
  }
  ::close(fd);
  return bytes;
}

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

Status save_file(const std::string& path, std::string_view bytes) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0)
    return write_new(path, saved_path(path), nullptr, writing(path, bytes));
  if (S_ISDIR(st.st_mode)) return file_error(path, EISDIR, "is a folder; name a file to write");
  if (!S_ISREG(st.st_mode)) return write_special(path, st, bytes);
  if (st.st_nlink > 1) return write_in_place(path, bytes);
  return write_new(path, saved_path(path), &st, writing(path, bytes));
}

Status save_file_streamed(const std::string& path, const Maker& make) {
  struct stat st {};
  const bool exists = ::stat(path.c_str(), &st) == 0;
  if (exists && (!S_ISREG(st.st_mode) || st.st_nlink > 1)) {
    // Written in place: the whole made first, so that a failure changes nothing.
    std::string whole;
    if (!make([&](std::string_view piece) { whole += piece; })) return not_made(path);
    return save_file(path, whole);
  }
  return write_new(path, saved_path(path), exists ? &st : nullptr, [&](int fd) -> Status {
    int e = 0;
    const bool made = make([&](std::string_view piece) {
      if (e == 0 && !write_all(fd, piece)) e = errno ? errno : EIO;
    });
    if (!made) return not_made(path);
    if (e != 0) return file_error(path, e);
    return done();
  });
}

Status save_backup(const std::string& backup, const std::string& original, std::string_view bytes) {
  struct stat st {};
  const bool known = ::stat(original.c_str(), &st) == 0 && S_ISREG(st.st_mode);
  return write_new(backup, backup, known ? &st : nullptr, writing(backup, bytes));
}

}  // namespace fontfile
