// The buffered report stream: bytes reach the sink whole and in order, and a failed write is
// reported and ends the writing.
#include <gtest/gtest.h>

#include <string>

#include "dump/output.h"

namespace {

// Records every write, failing from a given write on.
class RecordingSink final : public dump::Sink {
 public:
  explicit RecordingSink(size_t fail_from = SIZE_MAX) : fail_from_(fail_from) {}
  bool write(const char* data, size_t n) override {
    if (writes_++ >= fail_from_) return false;
    data_.append(data, n);
    return true;
  }
  const std::string& data() const { return data_; }
  size_t writes() const { return writes_; }

 private:
  size_t fail_from_;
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

TEST(ReportStream, EveryByteReachesTheSinkInOrder) {
  constexpr size_t kBlock = 4096;
  const std::string text = pieces(40 * kBlock);
  RecordingSink sink;
  dump::ReportStream out(sink, kBlock);
  write_mixed(out, text, kBlock);
  ASSERT_TRUE(out.flush());
  EXPECT_EQ(sink.data(), text);
  // Writing after a flush, and passing text through, go on where it stopped.
  out.put("tail ");
  ASSERT_TRUE(out.pass_through("passed", 6));
  out.put(" after");
  ASSERT_TRUE(out.flush());
  EXPECT_EQ(sink.data(), text + "tail passed after");
}

TEST(ReportStream, AFailedWriteIsReportedAndEndsTheWriting) {
  constexpr size_t kBlock = 1024;
  const std::string text = pieces(30 * kBlock);
  RecordingSink sink(/*fail_from=*/3);
  dump::ReportStream out(sink, kBlock);
  for (char c : text) out.put(c);
  EXPECT_FALSE(out.flush());
  EXPECT_TRUE(out.failed());
  EXPECT_FALSE(out.pass_through("more", 4));
  // Three whole blocks, then nothing: no later block is tried once one has failed.
  EXPECT_EQ(sink.data(), text.substr(0, 3 * kBlock));
  EXPECT_EQ(sink.writes(), 4u);
}

}  // namespace
