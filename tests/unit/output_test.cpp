// The buffered report stream: bytes reach the sink whole and in order, written in turn or by the
// writing thread, and a failed write is reported and ends the writing.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "dump/output.h"

namespace {

// Records every write; optionally slow, so that full blocks queue up behind it, and optionally
// failing from a given write on.
class RecordingSink final : public dump::Sink {
 public:
  explicit RecordingSink(size_t fail_from = SIZE_MAX, bool slow = false)
      : fail_from_(fail_from), slow_(slow) {}
  bool write(const char* data, size_t n) override {
    if (slow_) std::this_thread::sleep_for(std::chrono::microseconds(200));
    if (writes_++ >= fail_from_) return false;
    data_.append(data, n);
    return true;
  }
  const std::string& data() const { return data_; }
  size_t writes() const { return writes_; }

 private:
  size_t fail_from_;
  bool slow_;
  size_t writes_ = 0;
  std::string data_;
};

// Some text of every length up to 100 bytes, each piece telling where it starts.
std::string pieces(size_t total) {
  std::string s;
  for (size_t k = 0; s.size() < total; ++k) {
    std::string piece(1, '<');
    piece += std::to_string(s.size());
    piece += '>';
    piece.append(k % 100, static_cast<char>('a' + k % 26));
    s += piece;
  }
  return s;
}

// Writes text through every way in: put of a string, put of one byte, reserve and commit, a
// piece bigger than a block, and format.
void write_mixed(dump::ReportStream& out, const std::string& text, size_t block) {
  size_t k = 0, step = 0;
  while (k < text.size()) {
    const size_t n = std::min<size_t>(text.size() - k, step % 7 == 6 ? 2 * block + 3 : step % 97);
    switch (step % 4) {
      case 0:
        out.put(text.data() + k, n);
        break;
      case 1:
        for (size_t j = 0; j < n; ++j) out.put(text[k + j]);
        break;
      case 2: {
        char* dst = out.reserve(n);
        std::copy(text.begin() + static_cast<long>(k), text.begin() + static_cast<long>(k + n),
                  dst);
        out.commit(n);
        break;
      }
      default:
        out.format("%.*s", static_cast<int>(n), text.data() + k);
    }
    k += n;
    ++step;
  }
}

struct Case {
  const char* name;
  bool behind;
  bool slow;
};

class ReportStreamOrder : public testing::TestWithParam<Case> {};

TEST_P(ReportStreamOrder, EveryByteReachesTheSinkInOrder) {
  constexpr size_t kBlock = 4096;
  const std::string text = pieces(40 * kBlock);
  RecordingSink sink(SIZE_MAX, GetParam().slow);
  {
    dump::ReportStream out(sink, kBlock);
    if (GetParam().behind) out.write_behind();
    write_mixed(out, text, kBlock);
    ASSERT_TRUE(out.flush());
    EXPECT_EQ(sink.data(), text);
    // Flushing again, and writing after a flush, go on where it stopped.
    out.put("tail");
    ASSERT_TRUE(out.flush());
  }
  EXPECT_EQ(sink.data(), text + "tail");
}

INSTANTIATE_TEST_SUITE_P(Ways, ReportStreamOrder,
                         testing::Values(Case{"in_turn", false, false}, Case{"behind", true, false},
                                         Case{"behind_a_slow_sink", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ReportStream, AReportThatFitsOneBlockWaitsForTheFlush) {
  RecordingSink sink;
  dump::ReportStream out(sink, 4096);
  out.write_behind();
  out.put("short report\n");
  EXPECT_EQ(sink.writes(), 0u);
  ASSERT_TRUE(out.flush());
  EXPECT_EQ(sink.data(), "short report\n");
}

TEST(ReportStream, AFailedWriteIsReportedAndEndsTheWriting) {
  constexpr size_t kBlock = 1024;
  const std::string text = pieces(30 * kBlock);
  for (const bool behind : {false, true}) {
    SCOPED_TRACE(behind ? "behind" : "in turn");
    RecordingSink sink(/*fail_from=*/3, /*slow=*/true);
    dump::ReportStream out(sink, kBlock);
    if (behind) out.write_behind();
    for (char c : text) out.put(c);
    EXPECT_FALSE(out.flush());
    EXPECT_TRUE(out.failed());
    // Three whole blocks, then nothing: no later block is tried once one has failed.
    EXPECT_EQ(sink.data(), text.substr(0, 3 * kBlock));
    EXPECT_EQ(sink.writes(), 4u);
  }
}

}  // namespace
