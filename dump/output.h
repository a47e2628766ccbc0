// Where report bytes go, and the buffered stream that formats them.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace dump {

class Sink {
 public:
  virtual ~Sink() = default;
  // Writes all n bytes or returns false; the first failure's errno is kept by the sink.
  virtual bool write(const char* data, size_t n) = 0;
};

// A file descriptor: standard output, standard error or the output file.
class FdSink final : public Sink {
 public:
  explicit FdSink(int fd) : fd_(fd) {}
  bool write(const char* data, size_t n) override;
  int fd() const { return fd_; }
  int error() const { return error_; }

 private:
  int fd_;
  int error_ = 0;
};

class StringSink final : public Sink {
 public:
  bool write(const char* data, size_t n) override {
    data_.append(data, n);
    return true;
  }
  const std::string& str() const { return data_; }

 private:
  std::string data_;
};

class NullSink final : public Sink {
 public:
  bool write(const char*, size_t) override { return true; }
};

// Collects report text in a block and hands it to the sink when the block fills or on flush.
// After a failed write everything further is dropped: one failure is enough to know.
class ReportStream {
 public:
  explicit ReportStream(Sink& sink, size_t capacity = 1 << 16);
  // What is written from then on goes to the sink at once, each piece as it comes: for a stream
  // of a few lines that must be on the disk however the rest of the report ends.
  void write_through() { write_through_ = true; }
  ReportStream(const ReportStream&) = delete;
  ReportStream& operator=(const ReportStream&) = delete;

  void put(std::string_view s) { put(s.data(), s.size()); }
  void put(const char* s, size_t n);
  void put(char c) {
    if (end_ == cap_) spill();
    buf_[end_++] = c;
    if (write_through_) spill();
  }
  // Room for at least n bytes at the returned address; commit() says how many were used.
  char* reserve(size_t n) {
    if (n > cap_ - end_) spill();
    return n <= cap_ - end_ ? buf_.get() + end_ : grow(n);
  }
  void commit(size_t n) { end_ += n; }
  // printf-style, for the lines that are written once per report.
  void format(const char* fmt, ...) __attribute__((format(printf, 2, 3)));

  bool flush();
  bool failed() const { return failed_; }

  // Writes n bytes straight to the sink, behind everything put before; false once a write has
  // failed. For text made elsewhere; one thread at a time.
  bool pass_through(const char* data, size_t n);

 private:
  void spill();
  char* grow(size_t n);

  Sink& sink_;
  std::unique_ptr<char[]> buf_;
  size_t cap_;
  size_t end_ = 0;
  bool failed_ = false;
  bool write_through_ = false;
};

}  // namespace dump
