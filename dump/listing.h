// The stroke information listing: each listed character's line and its stroke lines, made in
// pieces that can be made and written by threads of their own, in listing order.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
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

  // With no workers, every job's lines are made at once into out. With workers, that many
  // threads make and write them, each job whole and in turn, behind what out already holds.
  Listing(ReportStream& out, unsigned workers);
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
  // Jobs added so far; wait_written(n) waits until the first n of them are written, after
  // which nothing reads the stroke arrays they were made from.
  size_t jobs_added() const { return added_; }
  void wait_written(size_t n);

 private:
  static constexpr size_t kRing = 64;
  static constexpr uint64_t kClosed = uint64_t{1} << 63;

  void add(const ListingJob& job);
  void work(char* block);

  ReportStream& out_;
  size_t added_ = 0;  // jobs added, counted by the adding thread
  bool finished_ = false;
  // Job j waits in ring_[j % kRing] until it is taken; a slot is filled again only once the
  // job kRing before has been written.
  ListingJob ring_[kRing];
  std::atomic<uint64_t> published_{0};           // jobs in the ring so far; kClosed once all are
  std::atomic<size_t> claimed_{0};               // jobs taken by a worker
  std::atomic<size_t> written_{0};               // jobs written, or dropped after a failed write
  std::vector<std::unique_ptr<char[]>> blocks_;  // one per worker
  std::vector<std::thread> workers_;
};

}  // namespace dump
