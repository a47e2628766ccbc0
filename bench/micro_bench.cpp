// The inner loops of a dump, one at a time: decoding a word, unpacking a definition, formatting
// a stroke line, and the whole report of the costliest font into a sink that drops it.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "bench/worst_font.h"
#include "dump/format.h"
#include "dump/output.h"
#include "dump/report.h"
#include "fontfile/input.h"
#include "fontfile/strokes.h"

namespace {

// n stroke words over the whole grid, every fifth a Move To, then the end word.
std::vector<uint8_t> definition(size_t n) {
  std::vector<uint8_t> bytes;
  bytes.reserve(2 * n + 2);
  for (size_t w = 0; w < n; ++w) {
    const int x = static_cast<int>(w % 128) - 64, y = static_cast<int>((w / 128) % 128) - 64;
    const uint16_t word = fontfile::encode(w % 5 == 0 ? 2 : 3, x, y);
    bytes.push_back(static_cast<uint8_t>(word & 0xff));
    bytes.push_back(static_cast<uint8_t>(word >> 8));
  }
  bytes.push_back(0);
  bytes.push_back(0);
  return bytes;
}

void BM_decode(benchmark::State& state) {
  const std::vector<uint8_t> bytes = definition(4096);
  for (auto _ : state) {
    int sum = 0;
    for (size_t k = 0; k < bytes.size(); k += 2) {
      int16_t x = 0, y = 0;
      sum += fontfile::decode(bytes.data() + k, &x, &y) + x + y;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(bytes.size() / 2));
}
BENCHMARK(BM_decode);

void BM_unpack(benchmark::State& state) {
  const std::vector<uint8_t> bytes = definition(static_cast<size_t>(state.range(0)));
  const fontfile::ByteView view(bytes.data(), bytes.size());
  for (auto _ : state) {
    fontfile::StrokeArray strokes;
    benchmark::DoNotOptimize(fontfile::unpack(view, 0, &strokes));
  }
  state.SetItemsProcessed(state.iterations() * (state.range(0) + 1));
}
BENCHMARK(BM_unpack)->Arg(12)->Arg(32000);

// One stroke line at a time, the index counted up.
void BM_stroke_line(benchmark::State& state) {
  char line[dump::kStrokeLineMax];
  dump::StrokeLines lines;
  size_t index = 0;
  for (auto _ : state) {
    if (++index % 32000 == 0) lines = dump::StrokeLines();
    benchmark::DoNotOptimize(lines.next(line, 3, -64, 63));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_stroke_line);

// Counts the report bytes and drops them.
class CountingSink final : public dump::Sink {
 public:
  bool write(const char*, size_t n) override {
    bytes += n;
    return true;
  }
  size_t bytes = 0;
};

// The whole report of the costliest font, some 409 MB, made and dropped, with the listing made
// in turn (0) or by worker threads.
void BM_dump_worst_font(benchmark::State& state) {
  const std::vector<uint8_t> font = bench::worst_font();
  const auto workers = static_cast<unsigned>(state.range(0));
  CountingSink sink;
  dump::NullSink warnings;
  fontfile::FontTables tables;
  for (auto _ : state) {
    fontfile::MemoryInput input(font.data(), font.size());
    dump::ReportStream out(sink), err(warnings);
    benchmark::DoNotOptimize(dump::dump_font({input, out, out, err, "worst.skf", workers}, tables));
    out.flush();
  }
  state.SetBytesProcessed(static_cast<int64_t>(sink.bytes));
}
BENCHMARK(BM_dump_worst_font)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
