/*
 * Collects report text in a block and hands it to a sink in the order it was added; FdSink writes
 * it to a file descriptor. Failure is sticky: after a failed write, the stream drops later text
 * instead of passing it on, and the sink keeps the first error number.
 */
#include "dump/output.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace dump {

namespace {
constexpr size_t kMaxWrite = size_t{1} << 18;
}  // namespace

bool FdSink::write(const char* data, size_t n) {
  while (n > 0) {
    // Writes of a megabyte or more into a file cost this kernel more than twice as much a byte
    // as writes of a quarter of that.
    const ssize_t w = ::write(fd_, data, std::min(n, kMaxWrite));
    // An interrupted call is repeated with the same bytes; a short write just advances data and
    // goes round again.
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      // A write of zero bytes sets no errno, so EIO stands in for it.
      if (error_ == 0) error_ = w < 0 ? errno : EIO;
      return false;
    }
    data += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

ReportStream::ReportStream(Sink& sink, size_t capacity)
    : sink_(sink), buf_(new char[capacity]), cap_(capacity) {}

void ReportStream::put(const char* s, size_t n) {
  if (n > cap_) {
    pass_through(s, n);  // bigger than a block
    return;
  }
  if (n > cap_ - end_) spill();
  std::memcpy(buf_.get() + end_, s, n);
  end_ += n;
  if (write_through_) spill();
}

void ReportStream::format(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  // Measuring uses up args, so the real formatting needs its own copy.
  va_list again;
  va_copy(again, args);
  const int n = std::vsnprintf(nullptr, 0, fmt, args);
  va_end(args);
  if (n > 0) {
    // The extra byte is for vsnprintf's closing zero; it is not committed, so it never reaches the
    // report.
    char* dst = reserve(static_cast<size_t>(n) + 1);
    std::vsnprintf(dst, static_cast<size_t>(n) + 1, fmt, again);
    commit(static_cast<size_t>(n));
    if (write_through_) spill();
  }
  va_end(again);
}

void ReportStream::spill() {
  if (end_ > 0 && !failed_ && !sink_.write(buf_.get(), end_)) failed_ = true;
  // Reset after a failure too, so the block has room again.
  end_ = 0;
}

// Buffered bytes are not carried over and end_ stays as it is, so the block must be spilled
// beforehand.
char* ReportStream::grow(size_t n) {
  std::unique_ptr<char[]> bigger(new char[n]);
  buf_ = std::move(bigger);
  cap_ = n;
  return buf_.get();
}

bool ReportStream::pass_through(const char* data, size_t n) {
  // Earlier text has to go out first to keep the order.
  spill();
  if (!failed_ && !sink_.write(data, n)) failed_ = true;
  return !failed_;
}

bool ReportStream::flush() {
  spill();
  return !failed_;
}

}  // namespace dump
