#include "dump/listing.h"

#include <algorithm>
#include <memory>
#include <new>
#include <system_error>

namespace dump {

// Room for the lines of any job.
class Listing::Block {
 public:
  static constexpr size_t kSize = kCharHeadMax + kCharTailMax + kJobLines * kStrokeLineMax;

  Block() : data_(new char[kSize]) {}
  char* reserve(size_t) { return data_.get() + end_; }
  void commit(size_t n) { end_ += n; }
  void clear() { end_ = 0; }
  const char* data() const { return data_.get(); }
  size_t size() const { return end_; }

 private:
  std::unique_ptr<char[]> data_;
  size_t end_ = 0;
};

namespace {

// Blocks for each worker: one being made, one waiting to be written. A worker that has none
// waits until the writing frees one, so memory stays bounded however far the making runs ahead.
constexpr unsigned kBlocksPerWorker = 2;

}  // namespace

Listing::Listing(ReportStream& out, unsigned workers, size_t lines_in_turn)
    : out_(out), workers_wanted_(workers), lines_in_turn_(lines_in_turn) {
  if (lines_in_turn_ == 0) start_workers();
}

Listing::~Listing() {
  finish();
}

void Listing::start_workers() {
  started_ = true;
  // Fewer blocks or threads than asked for: those there are do the work; with none, it is done
  // in turn.
  try {
    while (blocks_.size() < size_t{kBlocksPerWorker} * workers_wanted_) {
      blocks_.push_back(std::make_unique<Block>());
      free_.push_back(blocks_.back().get());
    }
  } catch (const std::bad_alloc&) {
  }
  const size_t workers = std::min<size_t>(workers_wanted_, blocks_.size());
  try {
    while (workers_.size() < workers) workers_.emplace_back([this] { work(); });
  } catch (const std::system_error&) {
  }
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
  if (!started_) {
    const size_t lines = job.end - job.first;
    lines_in_turn_ -= std::min(lines_in_turn_, lines);
    if (lines_in_turn_ == 0) start_workers();
  }
  if (workers_.empty()) {
    make_job_lines(out_, job);
    return;
  }
  const size_t j = added_++;
  {
    std::unique_lock<std::mutex> lock(mutex_);
    // A full ring is waited on until half of it has been written, not one job: the adding
    // thread then sleeps and wakes once for every kRing / 2 jobs rather than for each of them.
    if (j - written_ >= kRing) wait_until_written(lock, j - kRing / 2 + 1);
    ring_[j % kRing] = job;
    published_ = j + 1;
  }
  work_ready_.notify_one();
}

void Listing::wait_written(size_t n) {
  if (workers_.empty()) return;
  std::unique_lock<std::mutex> lock(mutex_);
  wait_until_written(lock, n);
}

void Listing::wait_until_written(std::unique_lock<std::mutex>& lock, size_t n) {
  if (written_ >= n) return;
  wake_at_written_ = n;
  written_up_.wait(lock, [&] { return written_ >= n; });
  wake_at_written_ = 0;
}

void Listing::finish() {
  if (finished_) return;
  finished_ = true;
  if (workers_.empty()) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    closed_ = true;
  }
  work_ready_.notify_all();
  for (std::thread& t : workers_) t.join();
}

void Listing::work() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    work_ready_.wait(lock, [&] {
      return (claimed_ < published_ && !free_.empty()) || (closed_ && claimed_ == published_);
    });
    if (claimed_ == published_) return;  // closed, and every job taken
    const size_t j = claimed_++;
    Block* block = free_.back();
    free_.pop_back();
    const ListingJob job = ring_[j % kRing];
    lock.unlock();
    block->clear();
    make_job_lines(*block, job);
    lock.lock();
    done_[j % kRing] = block;
    // The worker that finishes the next job to be written writes it, and whatever finished
    // behind it; the others go on making lines. So no one waits for a turn to write, and the
    // writing passes from one worker to the next without a thread being woken for it.
    if (!writing_) write_in_order(lock);
  }
}

void Listing::write_in_order(std::unique_lock<std::mutex>& lock) {
  writing_ = true;
  while (Block* block = done_[written_ % kRing]) {
    done_[written_ % kRing] = nullptr;
    lock.unlock();
    out_.put(block->data(), block->size());  // nothing once a write has failed
    lock.lock();
    free_.push_back(block);
    ++written_;
    if (wake_at_written_ != 0 && written_ >= wake_at_written_) written_up_.notify_one();
    work_ready_.notify_one();
  }
  writing_ = false;
}

}  // namespace dump
