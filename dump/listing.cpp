#include "dump/listing.h"

#include <algorithm>
#include <memory>
#include <new>
#include <system_error>

namespace dump {

namespace {

// Room for the lines of any job.
constexpr size_t kJobBlockSize = kCharHeadMax + kCharTailMax + Listing::kJobLines * kStrokeLineMax;

// A worker's block for the lines of one job.
class JobBlock {
 public:
  explicit JobBlock(char* data) : data_(data) {}
  char* reserve(size_t) { return data_ + end_; }
  void commit(size_t n) { end_ += n; }
  void clear() { end_ = 0; }
  const char* data() const { return data_; }
  size_t size() const { return end_; }

 private:
  char* data_;
  size_t end_ = 0;
};

void cpu_relax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#else
  std::this_thread::yield();
#endif
}

// Waits until pred(value) holds for the atomic's value, and returns that value. A worker's turn
// to write comes within the time another takes to write one job, less than the time a sleeping
// thread takes to be woken on a virtual machine: so it watches for a while before it sleeps.
template <typename T, typename Pred>
T wait_until(const std::atomic<T>& a, Pred pred) {
  constexpr int kWatch = 20000;  // about half a millisecond
  T v = a.load(std::memory_order_acquire);
  for (int k = 0; k < kWatch && !pred(v); ++k) {
    cpu_relax();
    v = a.load(std::memory_order_acquire);
  }
  while (!pred(v)) {
    a.wait(v, std::memory_order_acquire);
    v = a.load(std::memory_order_acquire);
  }
  return v;
}

}  // namespace

Listing::Listing(ReportStream& out, unsigned workers) : out_(out) {
  if (workers == 0) return;
  // Fewer blocks or threads than asked for: those there are do the work; with none, it is done
  // in turn.
  try {
    while (blocks_.size() < workers) blocks_.emplace_back(new char[kJobBlockSize]);
  } catch (const std::bad_alloc&) {
  }
  try {
    while (workers_.size() < blocks_.size()) {
      char* block = blocks_[workers_.size()].get();
      workers_.emplace_back([this, block] { work(block); });
    }
  } catch (const std::system_error&) {
  }
}

Listing::~Listing() {
  finish();
}

void Listing::add_character(uint8_t code, uint16_t offset, int8_t width,
                            const fontfile::STROKE* strokes, size_t count) {
  ListingJob job;
  job.code = code;
  job.head = job.tail = true;
  job.offset = offset;
  job.width = width;
  job.count = count;
  job.strokes = strokes;
  do {
    job.end = job.first + std::min(kJobLines, count - job.first);
    add(job);
    job.head = job.tail = false;
    job.first = job.end;
  } while (job.first < count);
}

void Listing::add_unfinished(uint8_t code) {
  ListingJob job;
  job.code = code;
  job.head = true;
  add(job);
}

void Listing::add(const ListingJob& job) {
  if (workers_.empty()) {
    make_job_lines(out_, job);
    return;
  }
  const size_t j = added_++;
  wait_until(written_, [j](size_t w) { return j - w < kRing; });
  ring_[j % kRing] = job;
  published_.store(j + 1, std::memory_order_release);
  published_.notify_all();
}

void Listing::wait_written(size_t n) {
  if (workers_.empty()) return;
  wait_until(written_, [n](size_t w) { return w >= n; });
}

void Listing::finish() {
  if (finished_) return;
  finished_ = true;
  if (workers_.empty()) return;
  published_.store(added_ | kClosed, std::memory_order_release);
  published_.notify_all();
  for (std::thread& t : workers_) t.join();
}

void Listing::work(char* data) {
  JobBlock block(data);
  for (;;) {
    const size_t j = claimed_.fetch_add(1, std::memory_order_relaxed);
    const uint64_t p =
        wait_until(published_, [j](uint64_t v) { return (v & ~kClosed) > j || (v & kClosed); });
    if ((p & ~kClosed) <= j) return;  // closed, and no job j will come
    const ListingJob job = ring_[j % kRing];
    block.clear();
    make_job_lines(block, job);
    wait_until(written_, [j](size_t w) { return w == j; });
    out_.pass_through(block.data(), block.size());  // nothing once a write has failed
    written_.store(j + 1, std::memory_order_release);
    written_.notify_all();
  }
}

}  // namespace dump
