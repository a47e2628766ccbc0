/*
 * Supplies bytes from memory or from a file descriptor behind one interface. Both sources advance
 * pos_ only by what arrived, so callers see the end as a short count. For a file, pos_ mirrors the
 * descriptor's own offset, which length() moves and then restores from it.
 */
#include "fontfile/input.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "fontfile/files.h"

namespace fontfile {

size_t MemoryInput::read(uint8_t* dst, size_t n) {
  const size_t got = std::min(n, size_ - pos_);
  if (got > 0) std::memcpy(dst, data_ + pos_, got);
  pos_ += got;
  return got;
}

Result<FileInput> FileInput::open(const std::string& path) {
  struct stat st {};
  const Result<int> fd = open_regular(path, st);
  if (!fd) return fd.error();
  return FileInput(fd.value(), st.st_dev, st.st_ino);
}

FileInput::FileInput(FileInput&& other) noexcept
    : fd_(other.fd_), dev_(other.dev_), ino_(other.ino_), pos_(other.pos_), error_(other.error_) {
  // Ownership of the descriptor has moved; otherwise both destructors would close it.
  other.fd_ = -1;
}

FileInput::~FileInput() {
  if (fd_ >= 0) ::close(fd_);
}

size_t FileInput::read(uint8_t* dst, size_t n) {
  size_t got = 0;
  while (got < n) {
    const ssize_t r = ::read(fd_, dst + got, n - got);
    if (r > 0) {
      got += static_cast<size_t>(r);
    } else if (r < 0 && errno == EINTR) {
      continue;
    } else {
      // A count of 0 is the end of the file and records no error.
      if (r < 0 && error_ == 0) error_ = errno;
      break;
    }
  }
  pos_ += static_cast<int64_t>(got);
  return got;
}

int64_t FileInput::length() {
  const off_t end = ::lseek(fd_, 0, SEEK_END);
  ::lseek(fd_, static_cast<off_t>(pos_), SEEK_SET);
  return end < 0 ? pos_ : static_cast<int64_t>(end);
}

}  // namespace fontfile
