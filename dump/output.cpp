#include "dump/output.h"

#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace dump {

namespace {
// Blocks beside the one being filled, once the writing thread runs.
constexpr size_t kSpareBlocks = 3;
}  // namespace

bool FdSink::write(const char* data, size_t n) {
  while (n > 0) {
    const ssize_t w = ::write(fd_, data, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      if (error_ == 0) error_ = w < 0 ? errno : EIO;
      return false;
    }
    data += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

// The thread that writes full blocks, in the order they are handed over, while the stream fills
// another. With a few blocks in hand the writing never has to wait for the filling to wake up.
class WriteBehind {
 public:
  WriteBehind(Sink& sink, size_t capacity, size_t spares) : sink_(sink) {
    for (size_t k = 0; k < spares; ++k)
      idle_.push_back({std::make_unique<char[]>(capacity), capacity, 0});
    thread_ = std::thread([this] { run(); });
  }

  ~WriteBehind() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    changed_.notify_all();
    thread_.join();
  }

  // Queues the full block for writing and gives back an idle one to fill, waiting for one while
  // every block is queued or being written.
  void hand_over(std::unique_ptr<char[]>& data, size_t& cap, size_t n) {
    std::unique_lock lock(mutex_);
    queue_.push_back({std::move(data), cap, n});
    changed_.notify_all();
    changed_.wait(lock, [this] { return !idle_.empty(); });
    data = std::move(idle_.back().data);
    cap = idle_.back().cap;
    idle_.pop_back();
  }

  // Waits until every queued block is written; false once any write has failed.
  bool wait() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return queue_.empty() && !writing_; });
    return !failed_;
  }

  bool failed() {
    std::lock_guard lock(mutex_);
    return failed_;
  }

 private:
  struct Block {
    std::unique_ptr<char[]> data;
    size_t cap;
    size_t n;
  };

  void run() {
    std::unique_lock lock(mutex_);
    for (;;) {
      changed_.wait(lock, [this] { return !queue_.empty() || stop_; });
      if (queue_.empty()) return;
      Block block = std::move(queue_.front());
      queue_.pop_front();
      writing_ = true;
      const bool dropped = failed_;  // after one failure the rest is dropped
      lock.unlock();
      const bool written = dropped || sink_.write(block.data.get(), block.n);
      lock.lock();
      if (!written) failed_ = true;
      writing_ = false;
      idle_.push_back(std::move(block));
      changed_.notify_all();
    }
  }

  Sink& sink_;
  std::deque<Block> queue_;
  std::vector<Block> idle_;
  bool writing_ = false;
  bool stop_ = false;
  bool failed_ = false;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::thread thread_;
};

ReportStream::ReportStream(Sink& sink, size_t capacity)
    : sink_(sink), buf_(new char[capacity]), cap_(capacity) {}

ReportStream::~ReportStream() = default;

void ReportStream::put(const char* s, size_t n) {
  if (n > cap_ - end_) {
    spill();
    // The block handed back may be smaller than the one handed over: test against it.
    if (n > cap_) {
      // Bigger than a block: straight to the sink, behind everything before it.
      drain();
      if (!failed_ && !sink_.write(s, n)) failed_ = true;
      return;
    }
  }
  std::memcpy(buf_.get() + end_, s, n);
  end_ += n;
}

void ReportStream::format(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  va_list again;
  va_copy(again, args);
  const int n = std::vsnprintf(nullptr, 0, fmt, args);
  va_end(args);
  if (n > 0) {
    char* dst = reserve(static_cast<size_t>(n) + 1);
    std::vsnprintf(dst, static_cast<size_t>(n) + 1, fmt, again);
    commit(static_cast<size_t>(n));
  }
  va_end(again);
}

void ReportStream::spill() {
  if (behind_wanted_ && !behind_) {
    try {
      behind_ = std::make_unique<WriteBehind>(sink_, cap_, kSpareBlocks);
    } catch (const std::bad_alloc&) {
      behind_wanted_ = false;  // no room for a second block: write in turn
    } catch (const std::system_error&) {
      behind_wanted_ = false;  // no thread to be had: write in turn
    }
  }
  if (behind_) {
    spill_behind();
  } else {
    write_now();
  }
}

void ReportStream::write_now() {
  if (end_ > 0 && !failed_ && !sink_.write(buf_.get(), end_)) failed_ = true;
  end_ = 0;
}

void ReportStream::spill_behind() {
  if (end_ == 0) return;
  if (!failed_ && behind_->failed()) failed_ = true;
  if (!failed_) behind_->hand_over(buf_, cap_, end_);
  end_ = 0;
}

void ReportStream::drain() {
  if (!behind_) {
    write_now();
    return;
  }
  spill_behind();
  if (!behind_->wait()) failed_ = true;
}

char* ReportStream::grow(size_t n) {
  std::unique_ptr<char[]> bigger(new char[n]);
  buf_ = std::move(bigger);
  cap_ = n;
  return buf_.get();
}

bool ReportStream::flush() {
  drain();
  return !failed_;
}

}  // namespace dump
