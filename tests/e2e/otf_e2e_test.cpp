// Outline fonts from the built strokefont, checked by the programs that will read them: the
// OpenType sanitizer of the browsers, FreeType's rasteriser against the ideal stroke of each
// glyph's lines, fontTools, HarfBuzz, fontconfig and Pango.
#include <dirent.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include <cairo.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "fontfile/lines.h"
#include "fontfile/load.h"
#include "formats/metrics.h"
#include "support/commands.h"
#include "support/fixture.h"
#include "support/run.h"

namespace {

using fixture::kStrokefont;
using fixture::strokefont;

using fixture::Bytes;

std::string fresh_dir(const std::string& name) {
  const std::string dir = fixture::temp_dir() + "/" + name;
  ::mkdir(dir.c_str(), 0755);
  return dir;
}

// The fonts every check runs on: the sample, the edge cases, and every Hershey font imported.
std::vector<std::string> font_names() {
  std::vector<std::string> names = {"sans", "edges"};
  const std::vector<std::string> hershey = fixture::hershey_font_names();
  names.insert(names.end(), hershey.begin(), hershey.end());
  return names;
}

// The stroked font of that name, made if need be; "" when it could not be made.
std::string stroked_font(const std::string& name) {
  if (name == "sans") return SAMPLE_FONT;
  const std::string out = fresh_dir("stroked") + "/" + name + ".skf";
  const fixture::Run r =
      name == "edges" ? strokefont({"compile", EDGES_JSON, "-o", out})
                      : strokefont({"import-hershey", fixture::hershey_font(name), "-o", out});
  return r.status == 0 ? out : "";
}

// ---- the ideal stroke -------------------------------------------------------------------------

struct Segment {
  double x0, y0, x1, y1;
};

double distance(const Segment& s, double x, double y) {
  const double dx = s.x1 - s.x0, dy = s.y1 - s.y0;
  const double len2 = dx * dx + dy * dy;
  double t = len2 > 0 ? ((x - s.x0) * dx + (y - s.y0) * dy) / len2 : 0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(x - (s.x0 + t * dx), y - (s.y0 + t * dy));
}

// A glyph's lines in font units; a dot is a segment of no length.
std::vector<Segment> ideal_segments(const fontfile::Glyph& g, double scale) {
  std::vector<Segment> out;
  for (const fontfile::Polyline& line : fontfile::glyph_lines(g.strokes))
    for (size_t k = 1; k < line.size(); ++k)
      out.push_back(
          {line[k - 1].x * scale, line[k - 1].y * scale, line[k].x * scale, line[k].y * scale});
  return out;
}

double nearest(const std::vector<Segment>& segments, double x, double y) {
  double d = INFINITY;
  for (const Segment& s : segments) d = std::min(d, distance(s, x, y));
  return d;
}

// A picture of the glyph: coverage 0..1 a pixel, PX font units a pixel, from (X0, Y0) upward.
struct Coverage {
  int w = 0, h = 0;
  std::vector<double> c;
};

// The pen's shape as coverage: a pixel is covered by how far its centre lies inside the pen's
// edge, as antialiasing by distance does; close enough to the area for a pen some 8 pixels wide.
Coverage ideal_coverage(const std::vector<Segment>& segments, double r, double x0, double y0,
                        double px, int w, int h) {
  std::vector<double> dist(static_cast<size_t>(w) * static_cast<size_t>(h), INFINITY);
  for (const Segment& s : segments) {
    const auto lo = [&](double a, double b, double o) {
      return std::max(0, static_cast<int>(std::floor((std::min(a, b) - r - o) / px)) - 2);
    };
    const auto hi = [&](double a, double b, double o, int n) {
      return std::min(n, static_cast<int>(std::ceil((std::max(a, b) + r - o) / px)) + 2);
    };
    for (int j = lo(s.y0, s.y1, y0); j < hi(s.y0, s.y1, y0, h); ++j)
      for (int i = lo(s.x0, s.x1, x0); i < hi(s.x0, s.x1, x0, w); ++i) {
        double& d = dist[static_cast<size_t>(j) * static_cast<size_t>(w) + static_cast<size_t>(i)];
        d = std::min(d, distance(s, x0 + (i + 0.5) * px, y0 + (j + 0.5) * px));
      }
  }
  Coverage out{w, h, {}};
  out.c.reserve(dist.size());
  for (const double d : dist) out.c.push_back(std::clamp((r - d) / px + 0.5, 0.0, 1.0));
  return out;
}

// FreeType's coverage of the outline, by its smooth rasteriser, on the same pixels.
Coverage freetype_coverage(FT_Library lib, const FT_Outline& font_units, double x0, double y0,
                           double px, int w, int h, bool even_odd) {
  FT_Outline o{};
  EXPECT_EQ(
      FT_Outline_New(lib, static_cast<FT_UInt>(font_units.n_points), font_units.n_contours, &o), 0);
  FT_Outline_Copy(&font_units, &o);
  for (int k = 0; k < o.n_points; ++k) {
    o.points[k].x = std::lround((static_cast<double>(font_units.points[k].x) - x0) / px * 64);
    o.points[k].y = std::lround((static_cast<double>(font_units.points[k].y) - y0) / px * 64);
  }
  o.flags = even_odd ? (o.flags | FT_OUTLINE_EVEN_ODD_FILL) : (o.flags & ~FT_OUTLINE_EVEN_ODD_FILL);
  std::vector<unsigned char> buffer(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
  FT_Bitmap bitmap{};
  bitmap.rows = static_cast<unsigned>(h);
  bitmap.width = static_cast<unsigned>(w);
  bitmap.pitch = w;  // the first row in memory is the top one
  bitmap.buffer = buffer.data();
  bitmap.num_grays = 256;
  bitmap.pixel_mode = FT_PIXEL_MODE_GRAY;
  EXPECT_EQ(FT_Outline_Get_Bitmap(lib, &o, &bitmap), 0);
  FT_Outline_Done(lib, &o);
  Coverage out{w, h, {}};
  out.c.reserve(buffer.size());
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i)
      out.c.push_back(
          buffer[static_cast<size_t>(h - 1 - j) * static_cast<size_t>(w) + static_cast<size_t>(i)] /
          255.0);
  return out;
}

double intersection_over_union(const Coverage& a, const Coverage& b) {
  double in = 0, un = 0;
  for (size_t k = 0; k < a.c.size(); ++k) {
    in += std::min(a.c[k], b.c[k]);
    un += std::max(a.c[k], b.c[k]);
  }
  return un > 0 ? in / un : 1;
}

// Font units a grid unit, by the metrics every picture of the font uses.
double scale_of(const fontfile::LoadedFont& font, int units_per_em) {
  return static_cast<double>(units_per_em) / formats::font_metrics(font).height();
}

struct FontReport {
  double mean_iou = 0, worst_iou = 1;
  int worst_code = 0;
  size_t glyphs = 0;
};

// Every glyph of the font FreeType reads from BYTES against the ideal stroke of FONT's lines.
FontReport check_outlines(const fontfile::LoadedFont& font, const std::string& bytes, double weight,
                          const std::string& what) {
  FT_Library lib = nullptr;
  EXPECT_EQ(FT_Init_FreeType(&lib), 0);
  FT_Face face = nullptr;
  EXPECT_EQ(FT_New_Memory_Face(lib, reinterpret_cast<const FT_Byte*>(bytes.data()),
                               static_cast<FT_Long>(bytes.size()), 0, &face),
            0)
      << what;
  FontReport report;
  if (!face) return report;
  const double scale = scale_of(font, 1000);
  const double r = weight * scale / 2;
  const double bound = 1 + 0.02 * r;
  const double px = 2 * r / 8;
  double iou_sum = 0;
  for (const fontfile::Glyph& g : font.glyphs) {
    const bool has_character = g.code >= 0x20 && g.code != 0x7f;
    const FT_UInt gid = FT_Get_Char_Index(face, static_cast<FT_ULong>(g.code));
    EXPECT_EQ(gid != 0, has_character) << what << " code " << g.code;
    if (!gid) continue;
    if (FT_Load_Glyph(face, gid, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) != 0) {
      ADD_FAILURE() << what << ": FreeType cannot load the glyph of code " << g.code;
      continue;
    }
    const FT_Outline& outline = face->glyph->outline;
    EXPECT_EQ(face->glyph->metrics.horiAdvance,
              static_cast<FT_Pos>(std::floor(std::max(0, int{g.width}) * scale + 0.5)))
        << what << " code " << g.code;
    const std::vector<Segment> ideal = ideal_segments(g, scale);
    EXPECT_EQ(outline.n_points == 0, ideal.empty()) << what << " code " << g.code;
    if (ideal.empty()) continue;

    // Every point, and the middle of every edge, lies on the pen's edge within the bound.
    double worst = 0;
    for (int c = 0, first = 0; c < outline.n_contours; first = outline.contours[c++] + 1)
      for (int k = first; k <= outline.contours[c]; ++k) {
        const int next = k == outline.contours[c] ? first : k + 1;
        const FT_Vector p = outline.points[k], q = outline.points[next];
        const double x = static_cast<double>(p.x), y = static_cast<double>(p.y);
        worst = std::max(worst, std::fabs(nearest(ideal, x, y) - r));
        worst = std::max(worst, std::fabs(nearest(ideal, (x + static_cast<double>(q.x)) / 2,
                                                  (y + static_cast<double>(q.y)) / 2) -
                                          r));
      }
    EXPECT_LE(worst, bound) << what << " code " << g.code;

    double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    for (const Segment& s : ideal) {
      x0 = std::min({x0, s.x0, s.x1});
      y0 = std::min({y0, s.y0, s.y1});
      x1 = std::max({x1, s.x0, s.x1});
      y1 = std::max({y1, s.y0, s.y1});
    }
    x0 -= r + 4 * px;
    y0 -= r + 4 * px;
    const int w = static_cast<int>(std::ceil((x1 + r + 4 * px - x0) / px));
    const int h = static_cast<int>(std::ceil((y1 + r + 4 * px - y0) / px));
    const Coverage want = ideal_coverage(ideal, r, x0, y0, px, w, h);
    const Coverage nonzero = freetype_coverage(lib, outline, x0, y0, px, w, h, false);
    const Coverage even_odd = freetype_coverage(lib, outline, x0, y0, px, w, h, true);
    // Contours that overlapped would fill differently by the two rules.
    double fill_difference = 0;
    for (size_t k = 0; k < nonzero.c.size(); ++k)
      fill_difference = std::max(fill_difference, std::fabs(nonzero.c[k] - even_odd.c[k]));
    EXPECT_LE(fill_difference, 1.5 / 255) << what << " code " << g.code;
    const double iou = intersection_over_union(want, nonzero);
    iou_sum += iou;
    ++report.glyphs;
    if (iou < report.worst_iou) {
      report.worst_iou = iou;
      report.worst_code = g.code;
    }
  }
  report.mean_iou = report.glyphs ? iou_sum / static_cast<double>(report.glyphs) : 0;
  FT_Done_Face(face);
  FT_Done_FreeType(lib);
  return report;
}

// ---- every font, every check ------------------------------------------------------------------

class EveryFont : public testing::TestWithParam<std::string> {};

TEST_P(EveryFont, PassesTheSanitizerDrawsItsLinesAndReads) {
  const std::string skf = stroked_font(GetParam());
  ASSERT_NE(skf, "") << GetParam();
  const fontfile::LoadedFont font = fixture::load_font(skf);
  const std::string dir = fresh_dir("every-" + GetParam());
  std::vector<std::string> made = {READ_TABLES_PY};
  for (const double weight : {1.0, 2.0}) {
    const std::string w = weight == 1.0 ? "1" : "2";
    for (const std::string ext : {".ttf", ".woff2"}) {
      const std::string out = dir + "/" + GetParam() + "-" + w + ext;
      const fixture::Run r = strokefont({"export-otf", skf, "-o", out, "--weight", w});
      ASSERT_EQ(r.status, 0) << out << ": " << r.err;
      const fixture::Run ots = fixture::run("/usr/bin/ots-sanitize", {out});
      EXPECT_EQ(ots.status, 0) << out << ": " << ots.out << ots.err;
      made.push_back(out);
    }
    const std::string ttf = dir + "/" + GetParam() + "-" + w + ".ttf";
    const FontReport rep = check_outlines(font, fixture::read_file(ttf), weight, ttf);
    std::printf("%s weight %s: %zu glyphs, IoU mean %.4f, worst %.4f (code 0x%02x)\n",
                GetParam().c_str(), w.c_str(), rep.glyphs, rep.mean_iou, rep.worst_iou,
                rep.worst_code);
    EXPECT_GE(rep.mean_iou, 0.97) << ttf;
    EXPECT_GE(rep.worst_iou, 0.90) << ttf << " code " << rep.worst_code;
  }
  // fontTools decompiles every table of all four.
  const fixture::Run ft = fixture::run("/usr/bin/python3", made);
  EXPECT_EQ(ft.status, 0) << ft.err;
}

std::vector<int> hb_advances(const std::string& font, const std::string& text);

// A face over its own copy of the bytes, which FreeType reads from for as long as the face lives.
struct FreeTypeFace {
  std::string bytes;
  FT_Library lib = nullptr;
  FT_Face face = nullptr;
  explicit FreeTypeFace(std::string font) : bytes(std::move(font)) {
    EXPECT_EQ(FT_Init_FreeType(&lib), 0);
    EXPECT_EQ(FT_New_Memory_Face(lib, reinterpret_cast<const FT_Byte*>(bytes.data()),
                                 static_cast<FT_Long>(bytes.size()), 0, &face),
              0);
  }
  ~FreeTypeFace() {
    if (face) FT_Done_Face(face);
    FT_Done_FreeType(lib);
  }
  FreeTypeFace(const FreeTypeFace&) = delete;
  FreeTypeFace& operator=(const FreeTypeFace&) = delete;
};

using Points = std::vector<std::pair<long, long>>;

// Each run of a glyph's lines in font units, a point repeated in a row once.
std::vector<Points> runs_in_font_units(const fontfile::Glyph& g, double scale) {
  std::vector<Points> out;
  for (const fontfile::Polyline& line : fontfile::glyph_lines(g.strokes)) {
    Points run;
    for (const fontfile::Point& p : line) {
      const std::pair<long, long> q{std::lround(p.x * scale), std::lround(p.y * scale)};
      if (run.empty() || run.back() != q) run.push_back(q);
    }
    if (!run.empty()) out.push_back(run);
  }
  return out;
}

// Every contour FreeType reads goes out along one run and back the same way (a dot: two points
// one unit apart), all on the curve; the advances are the outline font's.
TEST_P(EveryFont, SingleLineRetracesEachRunAndEveryReaderAcceptsIt) {
  const std::string skf = stroked_font(GetParam());
  ASSERT_NE(skf, "") << GetParam();
  const fontfile::LoadedFont font = fixture::load_font(skf);
  const std::string dir = fresh_dir("single-" + GetParam());
  const std::string ttf = dir + "/single.ttf", outline = dir + "/outline.ttf";
  for (const std::string& out : {ttf, dir + "/single.woff2"}) {
    const fixture::Run r = strokefont({"export-otf", skf, "-o", out, "--single-line"});
    ASSERT_EQ(r.status, 0) << out << ": " << r.err;
    const fixture::Run ots = fixture::run("/usr/bin/ots-sanitize", {out});
    EXPECT_EQ(ots.status, 0) << out << ": " << ots.out << ots.err;
  }
  const fixture::Run ft =
      fixture::run("/usr/bin/python3", {READ_TABLES_PY, ttf, dir + "/single.woff2"});
  EXPECT_EQ(ft.status, 0) << ft.err;

  const FreeTypeFace f(fixture::read_file(ttf));
  ASSERT_NE(f.face, nullptr);
  EXPECT_STREQ(f.face->style_name, "Single Line");
  const double scale = scale_of(font, 1000);
  for (const fontfile::Glyph& g : font.glyphs) {
    const FT_UInt gid = FT_Get_Char_Index(f.face, static_cast<FT_ULong>(g.code));
    if (!gid) continue;
    ASSERT_EQ(FT_Load_Glyph(f.face, gid, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING), 0) << g.code;
    const FT_Outline& o = f.face->glyph->outline;
    const std::vector<Points> runs = runs_in_font_units(g, scale);
    ASSERT_EQ(static_cast<size_t>(o.n_contours), runs.size()) << GetParam() << " " << g.code;
    for (int c = 0, first = 0; c < o.n_contours; first = o.contours[c++] + 1) {
      const Points& run = runs[static_cast<size_t>(c)];
      const int n = o.contours[c] - first + 1;
      const auto at = [&](int k) {
        EXPECT_TRUE(o.tags[first + k] & FT_CURVE_TAG_ON);
        return std::pair<long, long>{o.points[first + k].x, o.points[first + k].y};
      };
      if (run.size() == 1) {
        ASSERT_EQ(n, 2) << g.code;
        EXPECT_EQ(at(0), run[0]) << g.code;
        EXPECT_EQ(at(1), std::make_pair(run[0].first + 1, run[0].second)) << g.code;
        continue;
      }
      ASSERT_EQ(static_cast<size_t>(n), 2 * (run.size() - 1)) << GetParam() << " " << g.code;
      for (size_t k = 0; k < run.size(); ++k) EXPECT_EQ(at(static_cast<int>(k)), run[k]) << g.code;
      for (int k = 1; k < n / 2; ++k) EXPECT_EQ(at(n - k), at(k)) << g.code;
    }
  }

  ASSERT_EQ(strokefont({"export-otf", skf, "-o", outline}).status, 0);
  std::string text;
  for (int c = 0x20; c < 0x7f; ++c) text += static_cast<char>(c);
  const std::vector<int> advances = hb_advances(ttf, text);
  EXPECT_EQ(advances.size(), text.size());
  EXPECT_EQ(advances, hb_advances(outline, text));
}

INSTANTIATE_TEST_SUITE_P(Fonts, EveryFont, testing::ValuesIn(font_names()),
                         [](const testing::TestParamInfo<std::string>& p) { return p.param; });

TEST(EveryFontList, HasTheSampleTheEdgesAndAll32HersheyFonts) {
  EXPECT_EQ(font_names().size(), 34u);
}

// ---- the command ------------------------------------------------------------------------------

std::string compiled(const std::string& name, const std::string& json);

// Glyphs of long random walks, enough strokes that the glyphs are outlined on several threads:
// the font still passes the sanitizer and every glyph still draws its lines.
TEST(ExportOtf, LongDefinitionsOutlinedOnThreadsDrawTheirLines) {
  std::string json = R"({"header": {"cap": 12, "base": 0, "dec": -4}, "glyphs": [)";
  uint32_t seed = 12345;
  auto next = [&seed](int n) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 16) % static_cast<uint32_t>(n));
  };
  for (int g = 0; g < 6; ++g) {
    std::string strokes = "M0,0";
    int x = 0, y = 0;
    for (int k = 0; k < 5000; ++k) {
      x = std::clamp(x + next(5) - 2, -12, 12);
      y = std::clamp(y + next(5) - 2, -4, 12);
      strokes += " L" + std::to_string(x) + "," + std::to_string(y);
    }
    json += std::string(g ? "," : "") + R"({"code": ")" +
            std::string(1, static_cast<char>('A' + g)) + R"(", "width": 14, "strokes": ")" +
            strokes + "\"}";
  }
  json += "]}";
  const std::string skf = compiled("walks", json);
  const std::string out = fresh_dir("walks") + "/walks.ttf";
  const fixture::Run r = strokefont({"export-otf", skf, "-o", out});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(fixture::run("/usr/bin/ots-sanitize", {out}).status, 0);
  const FontReport rep = check_outlines(fixture::load_font(skf), fixture::read_file(out), 1.0, out);
  EXPECT_EQ(rep.glyphs, 6u);
  EXPECT_GE(rep.mean_iou, 0.97);
  EXPECT_GE(rep.worst_iou, 0.90);
}

// A glyph of random lines whose pairs cross too often for the exact union in bounded time is
// outlined on the grid, said so, and still draws its lines within the bound.
TEST(ExportOtf, AGlyphTooCostlyForTheExactUnionIsOutlinedOnTheGrid) {
  uint32_t seed = 7;
  auto coordinate = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return std::to_string(static_cast<int>((seed >> 16) % 128) - 64);
  };
  std::string strokes = "M0,0";
  for (int k = 0; k < 400; ++k) strokes += " L" + coordinate() + "," + coordinate();
  const std::string skf = compiled(
      "costly", R"({"header": {"cap": 40, "dec": -20}, "glyphs": [{"code": "A", "width": 127, )"
                R"("strokes": ")" +
                    strokes + R"("}]})");
  const std::string out = fresh_dir("costly") + "/costly.ttf";
  const fixture::Run r = strokefont({"export-otf", skf, "-o", out, "--weight", "64"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("costly.skf: warning: glyph A: its lines overlap too much for the exact "
                       "outline in bounded time; outlined on a grid of 16 font units instead"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(fixture::run("/usr/bin/ots-sanitize", {out}).status, 0);
  EXPECT_EQ(fixture::run("/usr/bin/python3", {READ_TABLES_PY, out}).status, 0);
  const FontReport rep = check_outlines(fixture::load_font(skf), fixture::read_file(out), 64, out);
  EXPECT_EQ(rep.glyphs, 1u);
  EXPECT_GE(rep.worst_iou, 0.97);
}

// 4,000 random lines in one glyph, outlined on a grid and said so, the font read either way: at
// 16384 units to the em on a grid of a thousandth of the em (the pen's own grid, 5 units, would
// cross three times the rows), and with a thin pen on a coarser grid than the finest, whose
// staircase has more points than readers take a glyph to hold (fontTools reads 32,768 or more
// as a negative count, though the sanitizer lets 65,535 pass).
TEST(ExportOtf, AGlyphOnTheGridSaysHowNearTheShapeItIs) {
  uint32_t seed = 7;
  auto coordinate = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return std::to_string(static_cast<int>((seed >> 16) % 128) - 64);
  };
  std::string strokes = "M0,0";
  for (int k = 0; k < 4000; ++k) strokes += " L" + coordinate() + "," + coordinate();
  const std::string skf = compiled(
      "points", R"({"header": {"cap": 40, "dec": -20}, "glyphs": [{"code": "A", "width": 60, )"
                R"("strokes": ")" +
                    strokes + R"("}]})");
  struct Case {
    const char *em, *weight, *said;
  };
  const Case kCases[] = {
      {"16384", "1",
       "its lines overlap too much for the exact outline in bounded time; outlined on a grid of "
       "17 font units instead (a thousandth of the em), within 13 font units of the true shape"},
      {"1000", "0.5",
       "its outline, exact or on the finest grid, costs too much or has more than the 32767 "
       "points a glyph holds; outlined on a grid of 2 font units instead, within 2 font units of "
       "the true shape"},
  };
  for (const Case& c : kCases) {
    const std::string out = fresh_dir("points") + "/points.ttf";
    const fixture::Run r =
        strokefont({"export-otf", skf, "-o", out, "--units-per-em", c.em, "--weight", c.weight});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find(std::string("points.skf: warning: glyph A: ") + c.said), std::string::npos)
        << r.err;
    EXPECT_EQ(fixture::run("/usr/bin/ots-sanitize", {out}).status, 0) << c.em;
    const fixture::Run read = fixture::run("/usr/bin/python3", {READ_TABLES_PY, out});
    EXPECT_EQ(read.status, 0) << read.err;
  }
}

// Codes that enter one long definition at staggered places, each a few lines more than the
// next, are outlined on the grid one after another on several threads, each keeping what it
// shares with the one before: every glyph still draws its own lines, and only them.
TEST(ExportOtf, StaggeredDefinitionsOnThreadsEachDrawTheirOwnLines) {
  uint32_t seed = 11;
  auto coordinate = [&seed](int lo, int n) {
    seed = seed * 1103515245u + 12345u;
    return lo + static_cast<int>((seed >> 16) % static_cast<uint32_t>(n));
  };
  auto word = [](fixture::Bytes& area, int opcode, int x, int y) {
    const uint16_t w = static_cast<uint16_t>((x & 0x7f) | ((opcode >> 1) & 1) << 7 |
                                             (y & 0x7f) << 8 | (opcode & 1) << 15);
    area.push_back(static_cast<uint8_t>(w & 0xff));
    area.push_back(static_cast<uint8_t>(w >> 8));
  };
  // The lines the glyphs do not share lie apart, in a corner, so that a glyph that kept one of
  // the glyph before or lost one of its own would show it; the shared ones make a dense blob.
  fixture::Font f;
  word(f.area, 2, coordinate(30, 34), coordinate(30, 34));  // Move To, then Line To after Line To
  for (int k = 0; k < 30; ++k) word(f.area, 3, coordinate(30, 34), coordinate(30, 34));
  for (int k = 0; k < 800; ++k) word(f.area, 3, coordinate(-64, 64), coordinate(-64, 64));
  word(f.area, 0, 0, 0);
  for (uint16_t k = 0; k < 26; ++k) {  // A at the first word, B at the second, ...
    f.offsets.push_back(static_cast<uint16_t>(2 * k));
    f.widths.push_back(127);
  }
  const std::string skf = fixture::write_temp("staggered.skf", f.bytes());
  const std::string out = fresh_dir("staggered") + "/staggered.ttf";
  const fixture::Run r = strokefont({"export-otf", skf, "-o", out, "--weight", "16"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("glyph Z: its lines overlap too much"), std::string::npos) << r.err;
  EXPECT_EQ(fixture::run("/usr/bin/ots-sanitize", {out}).status, 0);
  const FontReport rep = check_outlines(fixture::load_font(skf), fixture::read_file(out), 16, out);
  EXPECT_EQ(rep.glyphs, 26u);
  EXPECT_GE(rep.worst_iou, 0.97) << "code " << rep.worst_code;
}

std::string compiled(const std::string& name, const std::string& json) {
  const std::string dir = fresh_dir("compiled");
  const std::string src = fixture::write_temp(name + ".json", Bytes(json.begin(), json.end()));
  const std::string out = dir + "/" + name + ".skf";
  const fixture::Run r = strokefont({"compile", src, "-o", out});
  EXPECT_EQ(r.status, 0) << r.err;
  return out;
}

TEST(ExportOtf, SaysWhatItMadeOfWhatTheFontCannotSay) {
  const std::string out = fresh_dir("said") + "/edges.ttf";
  const fixture::Run r = strokefont({"export-otf", stroked_font("edges"), "-o", out});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.err.find("edges.skf: warning: glyph n: width -2 is negative; advance 0\n"),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("codes below 0x20 and 0x7f have no character in an outline font; left "
                       "out: 0x10, 0x7f\n"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(r.err.find("Compressed"), std::string::npos);
  const fixture::Run w = strokefont({"export-otf", stroked_font("edges"), "-o", out + ".woff2"});
  EXPECT_EQ(w.err, r.err);  // the WOFF2 library's own line stays out
}

TEST(ExportOtf, MapsTheCodesAsTheEncodingHasThem) {
  const std::string out = fresh_dir("encoded") + "/edges-437.ttf";
  const fixture::Run r =
      strokefont({"export-otf", stroked_font("edges"), "-o", out, "--encoding", "cp437"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err.find("left out"), std::string::npos) << r.err;  // cp437 draws 0x10 and 0x7f
  EXPECT_EQ(fixture::run("/usr/bin/ots-sanitize", {out}).status, 0);
  const std::string bytes = fixture::read_file(out);
  FT_Library lib = nullptr;
  ASSERT_EQ(FT_Init_FreeType(&lib), 0);
  FT_Face face = nullptr;
  ASSERT_EQ(FT_New_Memory_Face(lib, reinterpret_cast<const FT_Byte*>(bytes.data()),
                               static_cast<FT_Long>(bytes.size()), 0, &face),
            0);
  const std::pair<FT_ULong, bool> kMapped[] = {
      {0x25ba, true},   // code 0x10
      {0x2302, true},   // code 0x7f
      {0x0398, true},   // code 0xe9
      {0x00a0, true},   // code 0xff
      {0x00e9, false},  // what 0xe9 is in Latin-1
      {0x0010, false}, {0x0041, true},
  };
  for (const auto& [character, mapped] : kMapped)
    EXPECT_EQ(FT_Get_Char_Index(face, character) != 0, mapped) << std::hex << character;
  FT_Done_Face(face);
  FT_Done_FreeType(lib);
}

TEST(ExportOtf, FailsWithoutWritingAnything) {
  const std::string dir = fresh_dir("fails");
  const std::string nothing_drawn =
      compiled("blank", R"({"glyphs": [{"code": "0x10", "strokes": "M0,0 L3,3"},
                              {"code": " ", "width": 5, "strokes": ""},
                              {"code": "M", "width": 5, "strokes": "M2,2 S0,0"}]})");
  const std::string same = dir + "/same.ttf";
  {
    const std::string s = fixture::read_file(SAMPLE_FONT);
    fixture::write_temp("same.ttf", Bytes(s.begin(), s.end()));
    ::rename((fixture::temp_dir() + "/same.ttf").c_str(), same.c_str());
  }
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string message;
    std::string not_written;
  };
  const Case kCases[] = {
      {"unknown extension",
       {SAMPLE_FONT, "-o", dir + "/sans.png"},
       "export-otf writes .ttf, .otf or .woff2 files (or - for standard output), not .png",
       dir + "/sans.png"},
      {"nothing drawn",
       {nothing_drawn, "-o", dir + "/blank.ttf"},
       "no glyph with a character draws anything",
       dir + "/blank.ttf"},
      {"output is the input by another name",
       {same, "-o", dir + "/./same.ttf"},
       "same.ttf: is the input file " + same + "; nothing was read or written",
       ""},
      {"no such font",
       {dir + "/none.skf", "-o", dir + "/none.ttf"},
       "No such file",
       dir + "/none.ttf"},
      {"weight zero",
       {SAMPLE_FONT, "-o", dir + "/w.ttf", "--weight", "0"},
       "--weight",
       dir + "/w.ttf"},
      {"beyond 16-bit font units",
       {stroked_font("edges"), "-o", dir + "/big.ttf", "--units-per-em", "16384"},
       "edges.skf: glyph w: the advance 160059 does not fit 16 bits; a smaller --units-per-em fits",
       dir + "/big.ttf"},
      // The name table's lengths and offsets are 16 bits: they would wrap.
      {"family too long for the name table",
       {SAMPLE_FONT, "-o", dir + "/long.ttf", "--family", std::string(30000, 'F')},
       "sans.skf: --family: the names made of it (30000 bytes) take 120",
       dir + "/long.ttf"},
      {"style too long for the name table",
       {SAMPLE_FONT, "-o", dir + "/long.ttf", "--style", std::string(20000, 'S') + " Italic"},
       "sans.skf: --style: the names made of it (20007 bytes)",
       dir + "/long.ttf"},
      {"units per em too small",
       {SAMPLE_FONT, "-o", dir + "/u.ttf", "--units-per-em", "8"},
       "--units-per-em",
       dir + "/u.ttf"},
  };
  for (const Case& c : kCases) {
    std::vector<std::string> args = {"export-otf"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const fixture::Run r = strokefont(args);
    EXPECT_EQ(r.status, 1) << c.name;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.name << ": " << r.err;
    if (!c.not_written.empty()) {
      EXPECT_FALSE(fixture::file_exists(c.not_written)) << c.name;
    }
  }
  EXPECT_EQ(fixture::read_file(same), fixture::read_file(SAMPLE_FONT));
}

TEST(ExportOtf, AFontOutsideTheLimitsIsMadeAsFarAsItReadsWithStatus2) {
  fixture::Font f;
  f.offsets = {0};
  f.widths = {12};
  f.area = {0x80, 0x00, 0x8a, 0x8a};  // a line from the origin, then no end word
  const std::string damaged = fixture::write_temp("damaged.skf", f.bytes());
  const std::string out = fresh_dir("damaged") + "/damaged.ttf";
  const fixture::Run r = strokefont({"export-otf", damaged, "-o", out});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("warning: code 0x41: definition has no end word"), std::string::npos)
      << r.err;
  EXPECT_EQ(fixture::run("/usr/bin/ots-sanitize", {out}).status, 0);
}

TEST(ExportOtf, TheExtensionInAnyCaseNamesTheContainer) {
  const std::string dir = fresh_dir("containers");
  for (const auto& [name, magic] :
       std::vector<std::pair<std::string, std::string>>{{"a.ttf", std::string("\0\1\0\0", 4)},
                                                        {"b.otf", std::string("\0\1\0\0", 4)},
                                                        {"c.woff2", "wOF2"},
                                                        {"D.WOFF2", "wOF2"},
                                                        {"E.TTF", std::string("\0\1\0\0", 4)}}) {
    const fixture::Run r = strokefont({"export-otf", SAMPLE_FONT, "-o", dir + "/" + name});
    ASSERT_EQ(r.status, 0) << name << ": " << r.err;
    EXPECT_EQ(fixture::read_file(dir + "/" + name).substr(0, 4), magic) << name;
  }
}

TEST(ExportOtf, RefusesATerminalAndWritesAPipe) {
  // script(1) gives the command a terminal as standard output.
  const fixture::Run tty =
      fixture::run("/usr/bin/script",
                   {"-qec", kStrokefont + " export-otf " + SAMPLE_FONT + " -o -", "/dev/null"});
  EXPECT_NE(tty.out.find("standard output is a terminal; the output is TTF bytes"),
            std::string::npos)
      << tty.out;
  const fixture::RunOptions fixed_date{{"SOURCE_DATE_EPOCH=1700000000"}, "", false};
  const std::string file = fresh_dir("pipe") + "/sans.ttf";
  const fixture::Run to_file =
      fixture::run(kStrokefont, {"export-otf", SAMPLE_FONT, "-o", file}, fixed_date);
  const fixture::Run to_pipe =
      fixture::run(kStrokefont, {"export-otf", SAMPLE_FONT, "-o", "-"}, fixed_date);
  ASSERT_EQ(to_file.status, 0);
  ASSERT_EQ(to_pipe.status, 0);
  // The same font, byte for byte, for the same date.
  EXPECT_EQ(to_pipe.out, fixture::read_file(file));
}

// ---- other programs -----------------------------------------------------------------------------

std::vector<int> hb_advances(const std::string& font, const std::string& text) {
  const fixture::Run r =
      fixture::run("/usr/bin/hb-shape", {"--no-glyph-names", "--no-clusters", font, text});
  EXPECT_EQ(r.status, 0) << r.err;
  std::vector<int> out;
  const std::regex advance(R"(\+(-?\d+))");
  for (auto m = std::sregex_iterator(r.out.begin(), r.out.end(), advance);
       m != std::sregex_iterator(); ++m)
    out.push_back(std::stoi((*m)[1].str()));
  return out;
}

TEST(ExportOtf, OtherProgramsReadItsTablesAdvancesNamesAndOutlines) {
  const std::string dir = fresh_dir("others");
  const std::string futural = stroked_font("futural");
  ASSERT_NE(futural, "");
  const std::string sans_ttf = dir + "/sans.ttf", sans_woff2 = dir + "/sans.woff2";
  const std::string styled = dir + "/styled.otf", light = dir + "/light.ttf";
  for (const auto& args : std::vector<std::vector<std::string>>{
           {"export-otf", SAMPLE_FONT, "-o", sans_ttf},
           {"export-otf", SAMPLE_FONT, "-o", sans_woff2, "--weight", "2"},
           {"export-otf", futural, "-o", styled, "--family", "Plotter Sans", "--style",
            "Bold Italic", "--units-per-em", "2048"},
           {"export-otf", futural, "-o", light, "--family", "Plotter Sans", "--style", "Light"}}) {
    const fixture::Run r = strokefont(args);
    ASSERT_EQ(r.status, 0) << args[3] << ": " << r.err;
  }

  // fontTools decompiles every table of every one.
  const fixture::Run ft =
      fixture::run("/usr/bin/python3", {READ_TABLES_PY, sans_ttf, sans_woff2, styled, light});
  EXPECT_EQ(ft.status, 0) << ft.err;
  EXPECT_NE(ft.out.find("sans.woff2: OS/2 cmap glyf head hhea hmtx loca maxp name post"),
            std::string::npos)
      << ft.out;

  // HarfBuzz sets the text by the widths times the scale, rounded half up.
  const fontfile::LoadedFont sans = fixture::load_font(SAMPLE_FONT);
  const std::string text = "SKRIB 0.1: SANS?";
  std::vector<int> want;
  for (const char c : text)
    want.push_back(static_cast<int>(std::floor(sans.glyph(c)->width * scale_of(sans, 1000) + 0.5)));
  EXPECT_EQ(hb_advances(sans_ttf, text), want);
  const fontfile::LoadedFont fut = fixture::load_font(futural);
  EXPECT_EQ(hb_advances(styled, "Wo"),
            (std::vector<int>{
                static_cast<int>(std::floor(fut.glyph('W')->width * scale_of(fut, 2048) + 0.5)),
                static_cast<int>(std::floor(fut.glyph('o')->width * scale_of(fut, 2048) + 0.5))}));

  // fontconfig reads family, style, weight and slant.
  struct Scan {
    std::string font, family, style, weight, slant;
  };
  for (const Scan& s : {Scan{sans_ttf, "SANS", "Regular", "80", "0"},
                        Scan{styled, "Plotter Sans", "Bold Italic", "200", "100"},
                        Scan{light, "Plotter Sans", "Light", "50", "0"}}) {
    const fixture::Run r = fixture::run(
        "/usr/bin/fc-scan", {"--format", "%{family}|%{style}|%{weight}|%{slant}", s.font});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find(s.family), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("|" + s.style), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("|" + s.weight + "|" + s.slant), std::string::npos) << r.out;
  }

  // Installed in a fonts folder, fc-match finds it by its family and Pango draws a line with it.
  const std::string png = dir + "/line.png";
  const fixture::Run pango =
      fixture::run("/bin/bash", {PANGO_LINE_SH, light, "Plotter Sans", "Hello, world", png, "30"});
  ASSERT_EQ(pango.status, 0) << pango.err;
  cairo_surface_t* picture = cairo_image_surface_create_from_png(png.c_str());
  ASSERT_EQ(cairo_surface_status(picture), CAIRO_STATUS_SUCCESS);
  const int w = cairo_image_surface_get_width(picture), h = cairo_image_surface_get_height(picture);
  const int stride = cairo_image_surface_get_stride(picture);
  const unsigned char* data = cairo_image_surface_get_data(picture);
  int dark = 0, left = w, right = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const unsigned char* px = data + y * stride + 4 * x;
      if (px[0] < 128 && px[1] < 128 && px[2] < 128) {
        ++dark;
        left = std::min(left, x);
        right = std::max(right, x);
      }
    }
  cairo_surface_destroy(picture);
  EXPECT_GT(dark, 200);
  EXPECT_GT(right - left, 5 * 30);  // a line of a dozen characters, not one box
}

}  // namespace
