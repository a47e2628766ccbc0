// The stroke listing made and written by worker threads is the listing made in turn: the same
// bytes, warnings and status whatever the number of workers, and a failed write ends it.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "dump/listing.h"
#include "dump/output.h"
#include "dump/report.h"
#include "fontfile/input.h"
#include "support/fixture.h"

namespace {

using fixture::Bytes;
using fixture::Font;

// Codes 0x00 to 0x3f two bytes apart into one definition of `words` words over the whole grid,
// so that the listing takes many jobs and jobs end inside characters. Without an end word when
// `ended` is false: then every code runs to the end of the file.
Font long_font(size_t words, bool ended) {
  Font f;
  f.first = 0x00;
  for (int k = 0; k < 64; ++k) {
    f.offsets.push_back(static_cast<uint16_t>(2 * k));
    f.widths.push_back(static_cast<uint8_t>(k * 5));
  }
  for (size_t w = 0; w + 1 < words; ++w) {
    f.area.push_back(static_cast<uint8_t>((w % 128) | 0x80));  // Move To or Line To
    f.area.push_back(static_cast<uint8_t>(((w / 128) % 128) | (w % 3 == 0 ? 0x80 : 0)));
  }
  if (ended) {
    f.area.push_back(0x05);
    f.area.push_back(0x7f);
  } else {
    f.area.push_back(0x81);  // half a word at the end of the file
  }
  return f;
}

struct Dumped {
  std::string out, err;
  int status = -1;
  bool written = false;
};

// Dumps the font with the given workers into a sink that fails from write `fail_from` on.
Dumped dump_with(const Bytes& bytes, unsigned workers, size_t fail_from = SIZE_MAX) {
  class Sink final : public dump::Sink {
   public:
    explicit Sink(size_t fail_from) : fail_from_(fail_from) {}
    bool write(const char* data, size_t n) override {
      if (writes_++ >= fail_from_) return false;
      data_.append(data, n);
      return true;
    }
    size_t fail_from_, writes_ = 0;
    std::string data_;
  };
  fontfile::MemoryInput in(bytes.data(), bytes.size());
  Sink out_sink(fail_from);
  dump::StringSink err_sink;
  dump::ReportStream out(out_sink), err(err_sink);
  Dumped d;
  fontfile::FontTables tables;
  d.status = dump::dump_font({in, out, out, err, "long.skf", workers}, tables);
  d.written = out.flush();
  err.flush();
  d.out = out_sink.data_;
  d.err = err_sink.str();
  return d;
}

TEST(Listing, WorkersWriteWhatIsMadeInTurn) {
  for (const bool ended : {true, false}) {
    SCOPED_TRACE(ended ? "with an end word" : "running to the end of the file");
    const Bytes bytes = long_font(3 * dump::Listing::kJobLines + 17, ended).bytes();
    const Dumped in_turn = dump_with(bytes, 0);
    ASSERT_GT(in_turn.out.size(), 64 * 3 * dump::Listing::kJobLines * 40);
    EXPECT_EQ(in_turn.status, ended ? 0 : 2);
    EXPECT_EQ(in_turn.err.empty(), ended);
    for (const unsigned workers : {1u, 2u, 3u}) {
      const Dumped d = dump_with(bytes, workers);
      EXPECT_EQ(d.status, in_turn.status) << workers << " workers";
      EXPECT_EQ(d.err, in_turn.err) << workers << " workers";
      EXPECT_TRUE(d.out == in_turn.out) << workers << " workers: the reports differ";
    }
  }
}

TEST(Listing, AFailedWriteEndsTheListing) {
  const Bytes bytes = long_font(2 * dump::Listing::kJobLines, true).bytes();
  const Dumped whole = dump_with(bytes, 0);
  for (const unsigned workers : {0u, 2u}) {
    const Dumped d = dump_with(bytes, workers, /*fail_from=*/5);
    EXPECT_FALSE(d.written) << workers << " workers";
    ASSERT_LT(d.out.size(), whole.out.size());
    EXPECT_EQ(d.out, whole.out.substr(0, d.out.size())) << "what was written stands in order";
  }
}

// Workers that start part way, once some lines have been made in turn, write behind them: at the
// start, inside a character, at a job's end, past the last line (never), the same bytes.
TEST(Listing, WorkersStartedPartWayWriteBehindWhatWasMadeInTurn) {
  std::vector<fontfile::STROKE> strokes;
  for (int k = 0; k < 3 * 4096; ++k)
    strokes.push_back({static_cast<int8_t>(2 + k % 2), static_cast<int16_t>(k % 128 - 64),
                       static_cast<int16_t>(63 - k % 128)});
  const auto listed = [&](unsigned workers, size_t lines_in_turn) {
    dump::StringSink sink;
    dump::ReportStream out(sink);
    {
      dump::Listing listing(out, workers, lines_in_turn);
      for (uint8_t code = 0x41; code < 0x45; ++code)
        listing.add_character(code, code, static_cast<int8_t>(code - 0x41), strokes.data(),
                              strokes.size() - 3000u * (code - 0x41u));
      listing.add_unfinished(0x45);
      listing.finish();
    }
    out.flush();
    return sink.str();
  };
  const std::string in_turn = listed(0, 0);
  for (const size_t lines : {size_t{0}, size_t{1}, size_t{5000}, size_t{2 * 4096},
                             size_t{3 * 4096 + 9000}, size_t{1} << 30}) {
    EXPECT_TRUE(listed(2, lines) == in_turn) << "workers after " << lines << " lines";
  }
}

// Dumps share nothing: several at once, each on a thread of its own and some with workers of
// their own, give the reports each gives alone.
TEST(DumpsAtOnce, EachGivesTheReportItGivesAlone) {
  const std::string sample = fixture::read_file(SAMPLE_FONT);
  const std::vector<Bytes> fonts = {Bytes(sample.begin(), sample.end()),
                                    long_font(700, true).bytes(), long_font(700, false).bytes()};
  std::vector<Dumped> alone;
  for (const Bytes& f : fonts) alone.push_back(dump_with(f, 0));
  std::vector<Dumped> together(2 * fonts.size());
  std::vector<std::thread> threads;
  for (size_t k = 0; k < together.size(); ++k)
    threads.emplace_back(
        [&, k] { together[k] = dump_with(fonts[k % fonts.size()], k < fonts.size() ? 0 : 2); });
  for (std::thread& t : threads) t.join();
  for (size_t k = 0; k < together.size(); ++k) {
    const Dumped& a = alone[k % fonts.size()];
    EXPECT_EQ(together[k].status, a.status) << "dump " << k;
    EXPECT_EQ(together[k].err, a.err) << "dump " << k;
    EXPECT_TRUE(together[k].out == a.out) << "dump " << k << ": the reports differ";
  }
}

// A job begins its stroke lines at any index: its lines are those of the whole character.
TEST(Listing, JobsSplitACharacterAnywhere) {
  std::vector<fontfile::STROKE> strokes;
  for (int k = 0; k < 2500; ++k)
    strokes.push_back({static_cast<int8_t>(k % 4), static_cast<int16_t>(k % 128 - 64),
                       static_cast<int16_t>(63 - k % 128)});
  dump::ListingJob whole;
  whole.code = 0x41;
  whole.head = whole.tail = true;
  whole.count = strokes.size();
  whole.strokes = strokes.data();
  whole.end = strokes.size();
  dump::StringSink once_sink;
  dump::ReportStream once(once_sink);
  dump::make_job_lines(once, whole);
  once.flush();
  for (const size_t cut : {size_t{1}, size_t{9}, size_t{10}, size_t{99}, size_t{100}, size_t{999},
                           size_t{1000}, size_t{2499}}) {
    dump::ListingJob first = whole, second = whole;
    first.end = cut;
    second.head = second.tail = false;
    second.first = cut;
    dump::StringSink split_sink;
    dump::ReportStream split(split_sink);
    dump::make_job_lines(split, first);
    dump::make_job_lines(split, second);
    split.flush();
    EXPECT_EQ(split_sink.str(), once_sink.str()) << "cut at " << cut;
  }
}

}  // namespace
