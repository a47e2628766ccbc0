// Where font bytes come from: an opened font file, or bytes already in memory.
//
// A read that meets the end of the data comes up short and says so by its count; the position
// then stops at the end, as a file's does.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "fontfile/result.h"

namespace fontfile {

class InputStream {
 public:
  virtual ~InputStream() = default;
  // Reads up to n bytes into dst and returns how many arrived.
  virtual size_t read(uint8_t* dst, size_t n) = 0;
  // The current position from the start of the data.
  virtual int64_t tell() const = 0;
  // The length of the whole data; the position is left where it was.
  virtual int64_t length() = 0;
};

class MemoryInput final : public InputStream {
 public:
  MemoryInput(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  size_t read(uint8_t* dst, size_t n) override;
  int64_t tell() const override { return static_cast<int64_t>(pos_); }
  int64_t length() override { return static_cast<int64_t>(size_); }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

// A font file opened read-only. Only regular files open: a folder, a device or a pipe has no
// length to load the stroke area by, and reading one could block or never end.
class FileInput final : public InputStream {
 public:
  // The file, or why it cannot be read: the error's place is the path and its system_error the
  // errno (EISDIR, ENOENT, EACCES; EINVAL for a device, a pipe or a socket).
  static Result<FileInput> open(const std::string& path);
  FileInput(FileInput&& other) noexcept;
  FileInput& operator=(FileInput&&) = delete;
  ~FileInput() override;

  size_t read(uint8_t* dst, size_t n) override;
  int64_t tell() const override { return pos_; }
  int64_t length() override;

  dev_t device() const { return dev_; }
  ino_t inode() const { return ino_; }
  // The errno of the first failed read, or 0. A failed read otherwise looks like the end of file.
  int read_error() const { return error_; }

 private:
  FileInput(int fd, dev_t dev, ino_t ino) : fd_(fd), dev_(dev), ino_(ino) {}
  int fd_;
  dev_t dev_;
  ino_t ino_;
  int64_t pos_ = 0;
  int error_ = 0;
};

}  // namespace fontfile
