// The stroke information listing: each listed character's line and its stroke lines, made in
// pieces that threads of their own can make, written in listing order.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "dump/format.h"
#include "dump/output.h"
#include "fontfile/records.h"

namespace dump {

// A piece of the listing: the character line of a code, or the start of it, and a run of its
// stroke lines. It holds everything its lines show, so making them reads nothing else.
struct ListingJob {
  uint8_t code = 0;
  bool head = false;  // "Char %02x (%c)    "
  bool tail = false;  // "Offset: %04x   Width: %-5d   Stroke Count: %d\n"
  uint16_t offset = 0;
  int8_t width = 0;
  size_t count = 0;                           // the stroke count the character line shows
  const fontfile::STROKE* strokes = nullptr;  // the code's whole stroke array
  size_t first = 0, end = 0;                  // the stroke lines [first, end)
};

// Makes the lines of a job at the end of out, which has reserve(n) and commit(n).
template <typename Out>
void make_job_lines(Out& out, const ListingJob& job) {
  if (job.head) out.commit(format_char_head(out.reserve(kCharHeadMax), job.code));
  if (job.tail)
    out.commit(format_char_tail(out.reserve(kCharTailMax), job.offset, job.width, job.count));
  StrokeLines lines(job.first);
  const fontfile::STROKE* s = job.strokes + job.first;
  for (size_t j = job.first; j < job.end; ++j, ++s)
    out.commit(lines.next(out.reserve(kStrokeLineMax), s->opcode, s->x, s->y));
}

class Listing {
 public:
  // Stroke lines in one job; a job's lines take at most about 330 KB.
  static constexpr size_t kJobLines = 4096;

  // Makes every job's lines in turn into out until `lines_in_turn` stroke lines have been added;
  // then `workers` threads start and make the rest, each job whole, and write them in listing
  // order behind what out already holds. With no workers, everything is made in turn.
  Listing(ReportStream& out, unsigned workers, size_t lines_in_turn = 0);
  ~Listing();
  Listing(const Listing&) = delete;
  Listing& operator=(const Listing&) = delete;

  // A character whose strokes are unpacked: its character line and all its stroke lines.
  void add_character(uint8_t code, uint16_t offset, int8_t width, const fontfile::STROKE* strokes,
                     size_t count);
  // A character whose strokes could not be unpacked: its character line, begun.
  void add_unfinished(uint8_t code);
  // Waits until every job's lines are written.
  void finish();
  // Jobs handed to the workers so far; wait_written(n) waits until the first n of them are
  // written, after which nothing reads the stroke arrays they were made from. Jobs made in turn
  // are written when they are added.
  size_t jobs_added() const { return added_; }
  void wait_written(size_t n);

 private:
  static constexpr size_t kRing = 64;

  class Block;
  void add(const ListingJob& job);
  void start_workers();
  void work();
  // Writes the finished blocks that are next in listing order; called with the lock held, by
  // one worker at a time.
  void write_in_order(std::unique_lock<std::mutex>& lock);
  // Waits, with the lock held, until the first n jobs are written.
  void wait_until_written(std::unique_lock<std::mutex>& lock, size_t n);

  ReportStream& out_;
  unsigned workers_wanted_;
  size_t lines_in_turn_;  // stroke lines still to be made in turn before the workers start
  bool started_ = false;  // the workers have been started, as many as could be
  bool finished_ = false;
  size_t added_ = 0;  // jobs handed to the workers, counted by the adding thread

  // Everything below is shared with the workers, under mutex_. Job j waits in ring_[j % kRing]
  // until a worker takes it, and its finished block in done_[j % kRing] until it is written; a
  // slot is used again only once the job kRing before has been written.
  std::mutex mutex_;
  std::condition_variable work_ready_;  // a job to take and a block to make it in, or the end
  std::condition_variable written_up_;  // more jobs written
  ListingJob ring_[kRing];
  Block* done_[kRing] = {};
  size_t published_ = 0;        // jobs in the ring so far
  bool closed_ = false;         // no more jobs will come
  size_t claimed_ = 0;          // jobs taken by a worker
  size_t written_ = 0;          // jobs written, or dropped after a failed write
  size_t wake_at_written_ = 0;  // the adding thread waits for this many written; 0: it does not
  bool writing_ = false;        // a worker is writing: the others leave their blocks to it
  std::vector<std::unique_ptr<Block>> blocks_;
  std::vector<Block*> free_;
  std::vector<std::thread> workers_;
};

}  // namespace dump
