// Plotting: numbers in machine files, lengths on the command line, runs joined and ordered, and
// the travel the ordering saves on a real font.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "draw/lengths.h"
#include "draw/plot.h"
#include "draw/plot_job.h"
#include "draw/plot_order.h"
#include "draw/plot_output.h"
#include "draw/render_job.h"
#include "fontfile/load.h"
#include "fontfile/writer.h"
#include "formats/hershey.h"
#include "support/commands.h"
#include "support/prose.h"

namespace {

using draw::Vec2;

TEST(PlotNumbers, AtMostThreeDecimalsAndNoNeedlessZeros) {
  const std::pair<double, const char*> cases[] = {
      {0, "0"},           {0.5, "0.5"},         {12, "12"},      {-3.25, "-3.25"},
      {1.2344, "1.234"},  {1.2346, "1.235"},    {0.0004, "0"},   {-0.0004, "0"},
      {-0.001, "-0.001"}, {10000.1, "10000.1"}, {0.999999, "1"}, {-12.3, "-12.3"},
  };
  for (const auto& [v, want] : cases) EXPECT_EQ(draw::format_mm(v), want) << v;
}

// A title or comment line: control characters as spaces, characters counted whole, and bytes
// that are not UTF-8 never passed on into an XML title.
TEST(PlotNumbers, OneLineKeepsCharactersWholeAndTheTextValid) {
  const struct {
    std::string text;
    size_t limit;
    std::string want;
  } cases[] = {
      {"a\nb\tc\x7f", 10, "a b c "},
      {"a\r\nb\rc", 5, "a b c"},  // CR LF is one line end, as the layout takes it
      {"a\r\nbc", 2, "a ..."},
      {"\xc3\xa9t\xc3\xa9", 2, "\xc3\xa9t..."},
      {"\xc3\xa9t\xc3\xa9", 3, "\xc3\xa9t\xc3\xa9"},
      {"ab\xff", 5, "ab\xef\xbf\xbd"},
      {"\xc1\x81Z", 5, "\xef\xbf\xbd\xef\xbf\xbdZ"},  // an overlong 'A' is two bad bytes
      {"", 0, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(draw::one_line(c.text, c.limit), c.want) << c.text;
}

TEST(PlotLengths, UnitsPagesAndPairs) {
  const std::pair<const char*, double> lengths[] = {{"10mm", 10},   {"10", 10},  {"0.5in", 12.7},
                                                    {"72pt", 25.4}, {"2cm", 20}, {"+3MM", 3},
                                                    {"-4", -4},     {"1e1", 10}};
  for (const auto& [text, mm] : lengths) {
    ASSERT_TRUE(draw::parse_length(text)) << text;
    EXPECT_DOUBLE_EQ(*draw::parse_length(text), mm) << text;
  }
  for (const char* bad : {"", "mm", "10 mm", "10km", "ten", "nan", "inf", "10mm5", "1,5"})
    EXPECT_FALSE(draw::parse_length(bad)) << bad;

  const std::tuple<const char*, double, double> pages[] = {
      {"A4", 210, 297},         {"a3", 297, 420},        {"A5", 148, 210},
      {"Letter", 215.9, 279.4}, {"100x150mm", 100, 150}, {"4inx6in", 101.6, 152.4},
      {"10x15cm", 100, 150}};
  for (const auto& [text, w, h] : pages) {
    const auto p = draw::parse_page(text);
    ASSERT_TRUE(p) << text;
    EXPECT_DOUBLE_EQ(p->width, w) << text;
    EXPECT_DOUBLE_EQ(p->height, h) << text;
  }
  for (const char* bad : {"A6", "100", "100x", "x100", "100xmm", "100x150km"})
    EXPECT_FALSE(draw::parse_page(bad)) << bad;

  const auto at = draw::parse_length_pair("5,1in");
  ASSERT_TRUE(at);
  EXPECT_DOUBLE_EQ(at->x, 5);
  EXPECT_DOUBLE_EQ(at->y, 25.4);
  EXPECT_FALSE(draw::parse_length_pair("5"));
  EXPECT_FALSE(draw::parse_length_pair("5,"));
}

TEST(PlotRuns, RunsThatMeetWithinAThousandthAreJoined) {
  draw::Runs runs;
  const std::vector<Vec2> a = {{0, 0}, {1, 0}}, b = {{1.0009, 0}, {2, 0}},
                          c = {{2.0011, 0}, {3, 0}};
  runs.add_joined(a, draw::kJoinTolerance);
  runs.add_joined(b, draw::kJoinTolerance);
  runs.add_joined(c, draw::kJoinTolerance);
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs.run(0).size(), 3u);  // the meeting point once
  EXPECT_EQ(runs.last(0), (Vec2{2, 0}));
  EXPECT_EQ(runs.first(1), (Vec2{2.0011, 0}));
}

// Short runs scattered by a fixed generator, each either way round.
draw::Runs scattered_runs(size_t n, uint32_t seed) {
  draw::Runs runs;
  uint32_t s = seed;
  auto next = [&] {
    s = s * 1664525u + 1013904223u;
    return static_cast<double>(s >> 8) / (1 << 24);
  };
  for (size_t k = 0; k < n; ++k) {
    const Vec2 p{next() * 200, next() * 100};
    const std::vector<Vec2> run = {p, {p.x + next() * 4 - 2, p.y + next() * 4 - 2}};
    runs.add(run);
  }
  return runs;
}

bool is_permutation_of_runs(const draw::Order& o, size_t n) {
  std::vector<uint32_t> seen;
  for (const draw::Step& s : o) seen.push_back(s.run);
  std::sort(seen.begin(), seen.end());
  for (size_t k = 0; k < seen.size(); ++k)
    if (seen[k] != k) return false;
  return seen.size() == n;
}

const fontfile::LoadedFont& sample_font() {
  static const std::vector<uint8_t> bytes = *fontfile::read_file(SAMPLE_FONT);
  static const fontfile::LoadedFont font =
      fontfile::load_font(fontfile::ByteView(bytes.data(), bytes.size()));
  return font;
}

// The file handed over in pieces is the file made whole, in every form, so that the command
// (which streams) and the Python module (which takes the bytes) write the same; a job that
// fails hands over nothing.
TEST(PlotJob, PiecesMakeTheWholeFileAndAFailureHandsOverNothing) {
  const std::string_view line = "HELLO WORLD, THE QUICK BROWN FOX\n";
  std::string text;
  for (int k = 0; k < 400; ++k) text.append(line);
  for (const draw::PlotFormat f :
       {draw::PlotFormat::kSvg, draw::PlotFormat::kGcode, draw::PlotFormat::kHpgl}) {
    draw::PlotJob job;
    job.format = f;
    job.order = draw::PlotOrder::kNearest;
    job.at = {5, 7};
    const auto whole = draw::plot_job(sample_font(), text, job);
    ASSERT_TRUE(whole.ok()) << whole.error().text();
    std::string joined;
    size_t pieces = 0;
    const draw::Sink sink = [&](std::string_view piece) {
      joined += piece;
      ++pieces;
    };
    const auto streamed = draw::plot_job(sample_font(), text, job, &sink);
    ASSERT_TRUE(streamed.ok());
    EXPECT_EQ(streamed.value().bytes, "");
    EXPECT_GT(pieces, 2u) << "a long file in pieces";
    EXPECT_EQ(joined, whole.value().bytes);
    job.layout.height = -1;
    pieces = 0;
    EXPECT_FALSE(draw::plot_job(sample_font(), text, job, &sink).ok());
    EXPECT_EQ(pieces, 0u);
  }
}

// Each setting out of its range is refused in the job, naming it as the job's header does.
TEST(PlotJob, SettingsOutOfRangeNameTheSetting) {
  struct Case {
    const char* where;
    void (*set)(draw::PlotJob&);
  };
  const Case cases[] = {
      {"height", [](draw::PlotJob& j) { j.layout.height = 0; }},
      {"height", [](draw::PlotJob& j) { j.layout.height = 1e-9; }},
      {"width", [](draw::PlotJob& j) { j.layout.width = -1; }},
      {"letter_spacing", [](draw::PlotJob& j) { j.layout.letter_spacing = 1e5; }},
      {"line_spacing", [](draw::PlotJob& j) { j.layout.line_spacing = 1e9; }},
      {"at",
       [](draw::PlotJob& j) {
         j.at = {0, 1e308};
       }},
      {"at",
       [](draw::PlotJob& j) {
         j.at = {std::nan(""), 0};
       }},
      {"feed", [](draw::PlotJob& j) { j.parts.feed = 0; }},
      {"dwell", [](draw::PlotJob& j) { j.parts.dwell = -1; }},
      {"power", [](draw::PlotJob& j) { j.parts.power = 100; }},  // grbl-pen is no laser
      {"machine", [](draw::PlotJob& j) { j.machine = "nonesuch"; }},
      {"machine",
       [](draw::PlotJob& j) {
         j.format = draw::PlotFormat::kGcode;
         j.machine = "hpgl-pen";
       }},
      {"margin", [](draw::PlotJob& j) { j.margin = -1; }},
      {"pen_width", [](draw::PlotJob& j) { j.pen_width = 0; }},
      {"page",
       [](draw::PlotJob& j) {
         j.page = draw::PageSize{0, 100};
       }},
      {"page",
       [](draw::PlotJob& j) {
         j.page = draw::PageSize{30, 30};
       }},                                                                      // does not fit
      {"text", [](draw::PlotJob& j) { j.order = draw::PlotOrder::kAsDrawn; }},  // below: " "
  };
  for (const Case& c : cases) {
    draw::PlotJob job;
    c.set(job);
    const std::string_view text = std::string_view(c.where) == "text" ? "  " : "HELLO";
    const auto r = draw::plot_job(sample_font(), text, job);
    ASSERT_FALSE(r.ok()) << c.where;
    EXPECT_EQ(r.error().parameter, c.where) << r.error().text();
  }
}

// nan and inf in any floating setting are refused by name before anything is laid out or
// ordered, whether or not the setting is of use to the job (an angle without a circle, a gap
// without copies): a nan passes every range and would never let a loop end.
TEST(PlotJob, EveryFloatingSettingRefusesNanAndInfinity) {
  using Set = void (*)(draw::PlotJob&, double);
  const std::pair<const char*, Set> plot_cases[] = {
      {"height", [](draw::PlotJob& j, double v) { j.layout.height = v; }},
      {"width", [](draw::PlotJob& j, double v) { j.layout.width = v; }},
      {"letter_spacing", [](draw::PlotJob& j, double v) { j.layout.letter_spacing = v; }},
      {"line_spacing", [](draw::PlotJob& j, double v) { j.layout.line_spacing = v; }},
      {"at",
       [](draw::PlotJob& j, double v) {
         j.at = {1, v};
       }},
      {"circle", [](draw::PlotJob& j, double v) { j.circle = v; }},
      {"angle",
       [](draw::PlotJob& j, double v) {
         j.circle = 40;
         j.angle = v;
       }},
      {"angle", [](draw::PlotJob& j, double v) { j.angle = v; }},
      {"rotate", [](draw::PlotJob& j, double v) { j.rotate = v; }},
      {"gap", [](draw::PlotJob& j, double v) { j.gap = v; }},
      {"page",
       [](draw::PlotJob& j, double v) {
         j.page = draw::PageSize{v, 100};
       }},
      {"margin", [](draw::PlotJob& j, double v) { j.margin = v; }},
      {"pen_width", [](draw::PlotJob& j, double v) { j.pen_width = v; }},
      {"dwell", [](draw::PlotJob& j, double v) { j.parts.dwell = v; }},
      {"feed", [](draw::PlotJob& j, double v) { j.parts.feed = v; }},
      {"travel_feed", [](draw::PlotJob& j, double v) { j.parts.travel_feed = v; }},
      {"along",
       [](draw::PlotJob& j, double v) {
         j.along = {{0, 0}, {v, 10}};
       }},
  };
  using SetRender = void (*)(draw::RenderJob&, double);
  const std::pair<const char*, SetRender> render_cases[] = {
      {"size", [](draw::RenderJob& j, double v) { j.picture.size = v; }},
      {"weight", [](draw::RenderJob& j, double v) { j.picture.weight = v; }},
      {"width", [](draw::RenderJob& j, double v) { j.width = v; }},
      {"letter_spacing", [](draw::RenderJob& j, double v) { j.letter_spacing = v; }},
  };
  const double inf = std::numeric_limits<double>::infinity();
  for (const double v : {std::nan(""), inf, -inf}) {
    for (const auto& [name, set] : plot_cases) {
      draw::PlotJob job;
      set(job, v);
      const auto r = draw::plot_job(sample_font(), "HI", job);
      ASSERT_FALSE(r.ok()) << name << " " << v;
      EXPECT_EQ(r.error().parameter, name) << r.error().text();
      EXPECT_NE(r.error().message.find("not a finite number"), std::string::npos)
          << r.error().text();
    }
    for (const auto& [name, set] : render_cases) {
      draw::RenderJob job;
      set(job, v);
      const auto r = draw::render_job(sample_font(), "HI", job);
      ASSERT_FALSE(r.ok()) << name << " " << v;
      EXPECT_EQ(r.error().text(),
                std::string(name) + ": " + draw::shown_number(v) + " is not a finite number");
    }
  }
}

// Two rows of dots, the lower read left to right and the upper right to left, with one dot a
// little above the lower row's middle: nearest neighbour passes it by and fetches it at the end,
// from the far corner, so that reading order is the shorter start.
draw::Runs rows_with_a_straggler() {
  draw::Runs runs;
  auto dot = [&](Vec2 p) {
    const std::vector<Vec2> d = {p, p};
    runs.add(d);
  };
  for (int k = 0; k <= 100; ++k) {
    dot({k * 1.0, 0});
    if (k == 50) dot({50.5, 1.2});
  }
  for (int k = 100; k >= 0; --k) dot({k * 1.0, 10});
  return runs;
}

// A column of numbers going down from the start, as a table's column is: five to seven digits
// a row, each digit two short strokes, rows 12 mm apart. Nearest neighbour draws row after row
// and comes back up the whole column empty; the best tour goes down the column by some digits
// of each row and back up by the others, with no long jump at all.
draw::Runs column_of_numbers(int rows) {
  draw::Runs runs;
  uint32_t s = 4242;
  for (int r = 0; r < rows; ++r) {
    s = s * 1664525u + 1013904223u;
    const uint32_t digits = 5 + (s >> 16) % 3;
    for (uint32_t d = 0; d < digits; ++d) {
      const Vec2 at{3.0 * d, 12.0 * r};
      const std::vector<Vec2> upright = {at, {at.x, at.y + 5}};
      const std::vector<Vec2> across = {{at.x + 0.5, at.y + 2.5}, {at.x + 2.5, at.y + 2.5}};
      runs.add(upright);
      runs.add(across);
    }
  }
  return runs;
}

// One line of short strokes, each listed right to left, far longer than it is high.
draw::Runs one_long_line(int strokes) {
  draw::Runs runs;
  for (int k = 0; k < strokes; ++k) {
    const double x = 1.5 * k;
    const std::vector<Vec2> stroke = {{x + 1, (k % 3) * 1.0}, {x, 4.0 - (k % 2) * 3.0}};
    runs.add(stroke);
  }
  return runs;
}

// The search's properties on every kind of input: each run drawn once, the length drawn kept,
// never longer than either simple order (the shorter of them the start, and said so), and the
// same order whatever the number of threads.
TEST(PlotOrder, EveryRunOnceNeverLongerThanTheSimpleOrdersTheSameOnAnyThreads) {
  struct Case {
    const char* name;
    draw::Runs runs;
    draw::OrderStart start;
  };
  const Case cases[] = {
      {"one run", scattered_runs(1, 17), draw::OrderStart::kNearestNeighbour},
      {"two runs", scattered_runs(2, 17), draw::OrderStart::kNearestNeighbour},
      {"seven runs", scattered_runs(7, 17), draw::OrderStart::kNearestNeighbour},
      {"3000 scattered runs", scattered_runs(3000, 17), draw::OrderStart::kNearestNeighbour},
      {"a straggler", rows_with_a_straggler(), draw::OrderStart::kAsDrawn},
      // Over 8,192 run ends: the neighbour lists are shared out among threads.
      {"a column of numbers", column_of_numbers(400), draw::OrderStart::kNearestNeighbour},
      {"one long line", one_long_line(1500), draw::OrderStart::kNearestNeighbour},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const size_t n = c.runs.size();
    const Vec2 start{-5, -5};
    const double nn =
        draw::pen_up_travel(c.runs, draw::nearest_neighbour_order(c.runs, start), start);
    const double as_drawn = draw::pen_up_travel(c.runs, draw::as_drawn_order(c.runs), start);
    // Fewer kicks than a plot gets, each kind of them still made: the properties do not depend
    // on how many.
    draw::OrderEffort effort;
    effort.kicks_per_run = 2;
    effort.threads = 1;
    const draw::OptimizedOrder a = draw::optimized_order(c.runs, start, effort);
    for (const unsigned threads : {3u, 8u}) {
      effort.threads = threads;
      const draw::OptimizedOrder b = draw::optimized_order(c.runs, start, effort);
      EXPECT_EQ(a.order, b.order) << threads << " threads";
      EXPECT_EQ(a.start, b.start) << threads << " threads";
    }
    EXPECT_TRUE(is_permutation_of_runs(a.order, n));
    EXPECT_EQ(a.start, c.start);
    const double travel = draw::pen_up_travel(c.runs, a.order, start);
    EXPECT_LE(travel, std::min(nn, as_drawn) + 1e-9) << "nn " << nn << ", as drawn " << as_drawn;
    // Drawn as ordered, the runs draw the same length.
    const draw::Runs drawn = draw::ordered_runs(c.runs, a.order, draw::kJoinTolerance);
    EXPECT_NEAR(draw::pen_down_length(drawn), draw::pen_down_length(c.runs), 1e-6);
  }
}

// The longest jump of drawing the runs in `order` from `start` and back to it.
double longest_jump(const draw::Runs& runs, const draw::Order& order, Vec2 start) {
  double longest = 0;
  Vec2 pen = start;
  for (const draw::Step& s : order) {
    longest =
        std::max(longest, draw::distance(pen, s.reversed ? runs.last(s.run) : runs.first(s.run)));
    pen = s.reversed ? runs.first(s.run) : runs.last(s.run);
  }
  return std::max(longest, draw::distance(pen, start));
}

TEST(PlotOrder, AColumnIsDrawnDownAndBackUpWithoutAnEmptyWayBack) {
  // 400 rows, some 4,800 runs, on a small budget of kicks: a way back is mended by kicks at
  // the longest jumps, not by chance.
  const draw::Runs runs = column_of_numbers(400);
  const Vec2 start{0, 0};
  draw::OrderEffort effort;
  effort.kicks_per_run = 3;
  const draw::Order o = draw::optimized_order(runs, start, effort).order;
  const double nn = draw::pen_up_travel(runs, draw::nearest_neighbour_order(runs, start), start);
  // The column is 4.8 m long; its rows are 12 mm apart.
  EXPECT_LT(longest_jump(runs, o, start), 50);
  EXPECT_LE(draw::pen_up_travel(runs, o, start), 0.8 * nn);
}

TEST(PlotOrder, ACombTurnedRoundIsDrawnWithoutGoingBack) {
  // Ten teeth, each listed upward, from the right: the best order goes along the comb once from
  // the left, up one tooth and down the next.
  draw::Runs runs;
  for (int k = 9; k >= 0; --k) {
    const std::vector<Vec2> tooth = {{k * 2.0, 0}, {k * 2.0, 10}};
    runs.add(tooth);
  }
  const draw::Order o = draw::optimized_order(runs, {0, 0}).order;
  // Up and down the teeth (100), 2 between each (18), and 18 back from the last foot.
  EXPECT_NEAR(draw::pen_up_travel(runs, o, {0, 0}), 18 + 18, 1e-9);
  EXPECT_EQ(o.front().run, 9u);
}

// Debian's futural, imported: the figures below were measured on the file the fixture checks.
fontfile::LoadedFont futural(std::vector<uint8_t>& bytes) {
  std::ifstream in(fixture::hershey_font("futural"));
  std::stringstream ss;
  ss << in.rdbuf();
  const auto def = formats::import_hershey(ss.str(), "futural.jhf");
  EXPECT_TRUE(def.ok());
  bytes = fontfile::write_font(def.value()).value().bytes;
  return fontfile::load_font(fontfile::ByteView(bytes.data(), bytes.size()));
}

// The ordering's worth on a page of text in a real single-line font, at the benchmark's size
// and width: at most 0.6 of the reading order's travel, and at most 0.85 of nearest neighbour's.
TEST(PlotOrder, TravelOnAPageOfHersheyText) {
  std::vector<uint8_t> bytes;
  const fontfile::LoadedFont font = futural(bytes);
  draw::PlotSettings s;
  s.height = 5;
  s.width = 200;
  const draw::PlotText p = draw::plot_text(font, fixture::prose(20000), s);
  ASSERT_GT(p.layout.lines.size(), 300u);
  const Vec2 origin{0, 0};
  const double as_drawn = draw::pen_up_travel(p.runs, draw::as_drawn_order(p.runs), origin);
  const double nn =
      draw::pen_up_travel(p.runs, draw::nearest_neighbour_order(p.runs, origin), origin);
  const double optimized =
      draw::pen_up_travel(p.runs, draw::optimized_order(p.runs, origin).order, origin);
  EXPECT_LE(optimized, 0.6 * as_drawn) << optimized / as_drawn;
  EXPECT_LE(optimized, 0.85 * nn) << optimized / nn;
  RecordProperty("of_as_drawn", std::to_string(optimized / as_drawn));
  RecordProperty("of_nearest_neighbour", std::to_string(optimized / nn));
}

}  // namespace
