// strokefont plot, from the built command: each machine file read back and its drawn segments
// compared with the glyph lines where the layout rules put them, at the size asked.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <pugixml.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "support/commands.h"
#include "support/fixture.h"
#include "support/run.h"

namespace {

using fixture::kStrokefont;
using fixture::strokefont;
using fixture::temp_text;

using fixture::Bytes;

struct P {
  double x = 0, y = 0;
};
using Polyline = std::vector<P>;

// The test font's glyphs: its cap line 10 above the base line, the descender line 5 below.
struct TestGlyph {
  int width;
  std::vector<Polyline> lines;
  const char* strokes;
};
const std::map<char, TestGlyph> kGlyphs = {
    {' ', {6, {}, ""}},
    {'.', {4, {{{2, 0}, {2, 0}}}, "M2,0 L2,0"}},
    {'A', {10, {{{0, 0}, {5, 10}, {10, 0}}, {{2, 4}, {8, 4}}}, "M0,0 L5,10 L10,0 M2,4 L8,4"}},
    {'B', {8, {{{0, 0}, {0, 10}, {6, 10}, {6, 0}, {0, 0}}}, "M0,0 L0,10 L6,10 L6,0 L0,0"}},
    {'I', {4, {{{2, 0}, {2, 10}}}, "M2,0 L2,10"}},
    {'J', {6, {{{5, 10}, {5, -4}, {1, -5}}}, "M5,10 L5,-4 L1,-5"}},
};
constexpr double kCap = 10, kDec = -5;

const std::string& test_font() {
  static const std::string path = [] {
    std::string json = R"({"header": {"cap": 10, "base": 0, "dec": -5}, "glyphs": [)";
    bool first = true;
    for (const auto& [c, g] : kGlyphs) {
      char code[8];
      std::snprintf(code, sizeof code, "0x%02x", c);
      json += std::string(first ? "" : ",") + R"({"code": ")" + code + R"(", "width": )" +
              std::to_string(g.width) + R"(, "strokes": ")" + g.strokes + "\"}";
      first = false;
    }
    json += "]}";
    const std::string font = fixture::temp_dir() + "/plot-test.skf";
    EXPECT_EQ(strokefont({"compile", temp_text("plot-test.json", json), "-o", font}).status, 0);
    return font;
  }();
  return path;
}

// A segment in whole units of the file's resolution, its ends in order, so that reversed runs
// and any drawing order compare equal.
using Segment = std::array<long long, 4>;

Segment segment(P a, P b, double unit) {
  const long long ax = std::llround(a.x / unit), ay = std::llround(a.y / unit);
  const long long bx = std::llround(b.x / unit), by = std::llround(b.y / unit);
  if (std::make_pair(bx, by) < std::make_pair(ax, ay)) return {bx, by, ax, ay};
  return {ax, ay, bx, by};
}

std::vector<Segment> segments_of(const std::vector<Polyline>& runs, double unit) {
  std::vector<Segment> out;
  for (const Polyline& r : runs)
    for (size_t k = 1; k < r.size(); ++k) out.push_back(segment(r[k - 1], r[k], unit));
  std::sort(out.begin(), out.end());
  return out;
}

struct PlotCase {
  const char* name;
  std::string text;
  std::vector<std::string> lines;  // the lines the text must set as, by the rules
  std::vector<std::string> args;
  double scale;  // mm per grid unit: the cap height over 10
  double width = 0, letter_spacing = 0;
  double align = 0;  // 0 left, 0.5 center, 1 right
  P at{};
};

// Every glyph line where the layout rules put it: the pen at x advances by width * scale plus
// the letter spacing; line k's base line at -k * 1.5 * (cap - dec) * scale; each line's advance
// (trailing spaces left out) placed within the width or the widest line; then the whole moved
// so that the ink's lower-left corner lies at --at.
struct Expected {
  std::vector<Polyline> runs;
  double ink_w = 0, ink_h = 0;
  double frame_w = 0;  // the page holds this and the margin
};

Expected expected(const PlotCase& c) {
  auto advance = [&](const std::string& line) {
    const size_t end = line.find_last_not_of(' ') + 1;
    double w = 0;
    for (size_t k = 0; k < end; ++k) w += kGlyphs.at(line[k]).width * c.scale + c.letter_spacing;
    return w;
  };
  double box = c.width;
  for (const std::string& line : c.lines) box = std::max(box, c.width > 0 ? box : advance(line));
  Expected e;
  for (size_t k = 0; k < c.lines.size(); ++k) {
    const double y = -static_cast<double>(k) * 1.5 * (kCap - kDec) * c.scale;
    double x = (box - advance(c.lines[k])) * c.align;
    for (const char ch : c.lines[k]) {
      const TestGlyph& g = kGlyphs.at(ch);
      for (const Polyline& l : g.lines) {
        e.runs.emplace_back();
        for (const P& p : l) e.runs.back().push_back({x + p.x * c.scale, y + p.y * c.scale});
      }
      x += g.width * c.scale + c.letter_spacing;
    }
  }
  double x0 = 1e18, y0 = 1e18, x1 = -1e18, y1 = -1e18;
  for (const Polyline& r : e.runs)
    for (const P& p : r) {
      x0 = std::min(x0, p.x);
      y0 = std::min(y0, p.y);
      x1 = std::max(x1, p.x);
      y1 = std::max(y1, p.y);
    }
  // With a width the frame is the layout's box, its left edge at X0, so that the alignment
  // within it shows; without one, the ink's extent. The ink's lowest point lies at Y0.
  const double left = c.width > 0 ? 0 : x0;
  for (Polyline& r : e.runs)
    for (P& p : r) p = {p.x - left + c.at.x, p.y - y0 + c.at.y};
  e.ink_w = x1 - x0;
  e.ink_h = y1 - y0;
  e.frame_w = c.width > 0 ? c.width : e.ink_w;
  return e;
}

std::vector<double> numbers(const std::string& s) {
  std::vector<double> out;
  std::string cleaned = s;
  for (char& ch : cleaned)
    if (ch == ',') ch = ' ';
  std::istringstream in(cleaned);
  for (double v; in >> v;) out.push_back(v);
  return out;
}

// ---- reading the files back --------------------------------------------------------------

struct Svg {
  std::string width, height, view_box;
  std::vector<Polyline> runs;  // page millimetres, Y downward
};

Svg read_svg(const std::string& path) {
  Svg svg;
  pugi::xml_document doc;
  EXPECT_TRUE(doc.load_file(path.c_str())) << path;
  const pugi::xml_node root = doc.child("svg");
  svg.width = root.attribute("width").value();
  svg.height = root.attribute("height").value();
  svg.view_box = root.attribute("viewBox").value();
  const pugi::xml_node g = root.child("g");
  EXPECT_STREQ(g.attribute("fill").value(), "none");
  EXPECT_STREQ(g.attribute("stroke-linecap").value(), "round");
  EXPECT_STREQ(g.attribute("stroke-linejoin").value(), "round");
  for (const pugi::xml_node path_node : g.children("path")) {
    std::string d = path_node.attribute("d").value();
    EXPECT_EQ(d[0], 'M') << d;
    for (char& ch : d)
      if (ch == 'M' || ch == 'L') ch = ' ';
    const std::vector<double> v = numbers(d);
    svg.runs.emplace_back();
    for (size_t k = 0; k + 1 < v.size(); k += 2) svg.runs.back().push_back({v[k], v[k + 1]});
  }
  return svg;
}

// The pen's lines from G-code: G1 moves with the pen down draw, G0 moves with it up travel.
std::vector<Polyline> read_gcode(const std::string& text, const std::string& down,
                                 const std::string& up, const std::string& feed = "F1000") {
  std::vector<Polyline> runs;
  std::istringstream in(text);
  bool pen_down = false;
  P at;
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  size_t k = 0;
  while (k < lines.size() && lines[k].starts_with(";")) ++k;
  EXPECT_EQ(lines.at(k), "G21");
  EXPECT_EQ(lines.at(k + 1), "G90");
  // The program's end comes last, after the way home.
  EXPECT_EQ(lines.back(), "M2");
  lines.pop_back();
  for (k += 2; k < lines.size(); ++k) {
    const std::string& line = lines[k];
    if (line == down) {
      EXPECT_FALSE(pen_down) << "line " << k;
      pen_down = true;
      runs.push_back({at});
      continue;
    }
    if (line == up) {
      pen_down = false;
      continue;
    }
    std::istringstream words(line);
    std::string g, x, y, f;
    words >> g >> x >> y >> f;
    EXPECT_TRUE(x[0] == 'X' && y[0] == 'Y') << line;
    at = {std::stod(x.substr(1)), std::stod(y.substr(1))};
    if (g == "G1") {
      EXPECT_TRUE(pen_down) << "a drawing move with the pen up: " << line;
      EXPECT_EQ(f, feed) << line;
      runs.back().push_back(at);
    } else {
      EXPECT_EQ(g, "G0") << line;
      EXPECT_FALSE(pen_down) << "travel with the pen down: " << line;
      EXPECT_EQ(f, "") << line;
    }
  }
  EXPECT_FALSE(pen_down);
  EXPECT_EQ(lines.back(), "G0 X0 Y0");
  return runs;
}

// HPGL: PU moves, PD draws through its points; plotter units of 0.025 mm.
std::vector<Polyline> read_hpgl(const std::string& text) {
  EXPECT_TRUE(text.starts_with("IN;SP1;")) << text.substr(0, 20);
  EXPECT_TRUE(text.ends_with("PU;SP0;\n"));
  std::vector<Polyline> runs;
  P at;
  std::istringstream in(text);
  for (std::string command; std::getline(in, command, ';');) {
    command.erase(std::remove(command.begin(), command.end(), '\n'), command.end());
    if (command.empty()) continue;
    const std::string op = command.substr(0, 2);
    const std::vector<double> v = numbers(command.substr(2));
    if (op == "PU" && v.size() == 2) {
      at = {v[0] * 0.025, v[1] * 0.025};
    } else if (op == "PD") {
      runs.push_back({at});
      for (size_t k = 0; k + 1 < v.size(); k += 2)
        runs.back().push_back({v[k] * 0.025, v[k + 1] * 0.025});
      at = runs.back().back();
    } else {
      EXPECT_TRUE(op == "IN" || op == "SP" || op == "PU") << command;
    }
  }
  EXPECT_EQ(at.x, 0);
  EXPECT_EQ(at.y, 0);
  return runs;
}

// ---- every output, every layout ----------------------------------------------------------

const PlotCase kCases[] = {
    {"single_line", "AB.IJ", {"AB.IJ"}, {"--height", "10mm"}, 1},
    {"lines_centred",
     "AB\nI.I\\nJ",
     {"AB", "I.I", "J"},
     {"--height", "20", "--align", "center"},
     2,
     0,
     0,
     0.5},
    // "AB IA" is exactly 38 wide: it fits.
    {"wrapped_right",
     "AB IA BIB",
     {"AB IA", "BIB"},
     {"--width", "38mm", "--align", "right", "--height", "1cm"},
     1,
     38,
     0,
     1},
    {"word_broken_between_characters",
     "AAAAA",
     {"AA", "AA", "A"},
     {"--width", "25mm", "--letter-spacing", "1mm"},
     1,
     25,
     1},
    {"leading_spaces_kept",
     "  AB IA",
     {"  AB", "IA"},
     {"--width", "30", "--align", "center"},
     1,
     30,
     0,
     0.5},
    // Trailing spaces take no width: right-aligned "AB   " ends where "I" does, within "AB".
    {"right_within_the_widest_line", "AB   \nI", {"AB   ", "I"}, {"--align", "right"}, 1, 0, 0, 1},
    {"inches_and_an_offset",
     "AI",
     {"AI"},
     {"--height", "0.5in", "--at", "5,7"},
     1.27,
     0,
     0,
     0,
     {5, 7}},
    {"points_as_drawn", "BAB", {"BAB"}, {"--height", "36pt", "--order", "as-drawn"}, 1.27},
};

void PrintTo(const PlotCase& c, std::ostream* os) {
  *os << c.name;
}

class PlotOutputs : public testing::TestWithParam<PlotCase> {};

TEST_P(PlotOutputs, SvgPathsAreTheLaidOutGlyphLines) {
  const PlotCase& c = GetParam();
  const std::string out = fixture::temp_dir() + "/" + c.name + ".svg";
  std::vector<std::string> args = {"plot", test_font(), c.text, "-o", out};
  args.insert(args.end(), c.args.begin(), c.args.end());
  const fixture::Run r = strokefont(args);
  ASSERT_EQ(r.status, 0) << r.err;
  const Svg svg = read_svg(out);
  Expected e = expected(c);
  // The page: the ink plus the 10 mm margin on every side; Y downward from its top.
  char size[64];
  std::snprintf(size, sizeof size, "%.3f", e.frame_w + 20);
  EXPECT_DOUBLE_EQ(std::stod(svg.width), std::stod(size));
  EXPECT_TRUE(svg.width.ends_with("mm") && svg.height.ends_with("mm"));
  EXPECT_EQ(svg.view_box, "0 0 " + svg.width.substr(0, svg.width.size() - 2) + " " +
                              svg.height.substr(0, svg.height.size() - 2));
  for (Polyline& run : e.runs)
    for (P& p : run) p = {10 + p.x - c.at.x, 10 + e.ink_h - (p.y - c.at.y)};
  EXPECT_EQ(segments_of(svg.runs, 0.001), segments_of(e.runs, 0.001));
}

TEST_P(PlotOutputs, GcodeMovesAreTheLaidOutGlyphLines) {
  const PlotCase& c = GetParam();
  const std::string out = fixture::temp_dir() + "/" + c.name + ".gcode";
  std::vector<std::string> args = {"plot", test_font(), c.text, "-o", out};
  args.insert(args.end(), c.args.begin(), c.args.end());
  ASSERT_EQ(strokefont(args).status, 0);
  const auto runs = read_gcode(fixture::read_file(out), "G1 Z-0.5 F300", "G0 Z5");
  EXPECT_EQ(segments_of(runs, 0.001), segments_of(expected(c).runs, 0.001));
}

TEST_P(PlotOutputs, HpglCommandsAreTheLaidOutGlyphLines) {
  const PlotCase& c = GetParam();
  const std::string out = fixture::temp_dir() + "/" + c.name + ".plt";
  std::vector<std::string> args = {"plot", test_font(), c.text, "-o", out};
  args.insert(args.end(), c.args.begin(), c.args.end());
  ASSERT_EQ(strokefont(args).status, 0);
  EXPECT_EQ(segments_of(read_hpgl(fixture::read_file(out)), 0.025),
            segments_of(expected(c).runs, 0.025));
}

INSTANTIATE_TEST_SUITE_P(Layouts, PlotOutputs, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Plot, LaserCommandsNumbersAndStandardOutput) {
  const fixture::Run r =
      strokefont({"plot", test_font(), "I.", "-o", "-", "--format", "gcode", "--pen-down",
                  "M4 S1000", "--pen-up", "M5", "--height", "5mm", "--feed", "2500"});
  ASSERT_EQ(r.status, 0) << r.err;
  // The dot lies 1 mm right of the I, both on the base line: I from 0,0 to 0,5 (half a unit a
  // grid unit), the dot at 2,0.
  EXPECT_NE(r.out.find("M4 S1000\nG1 X0 Y5 F2500\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("G1 X2 Y0 F2500\n"), std::string::npos) << r.out;
  EXPECT_TRUE(r.out.ends_with("M5\nG0 X0 Y0\nM2\n")) << r.out;
  EXPECT_EQ(r.out.find(".000"), std::string::npos) << "needless zeros";
  const auto runs = read_gcode(r.out, "M4 S1000", "M5", "F2500");
  EXPECT_EQ(runs.size(), 2u);
}

TEST(Plot, APageHoldsTheTextAtItsMarginFromTheTopLeftCorner) {
  const std::string out = fixture::temp_dir() + "/page.svg";
  ASSERT_EQ(strokefont({"plot", test_font(), "AB", "-o", out, "--page", "A4", "--landscape",
                        "--margin", "15mm", "--pen-width", "0.5mm"})
                .status,
            0);
  const Svg svg = read_svg(out);
  EXPECT_EQ(svg.width, "297mm");
  EXPECT_EQ(svg.height, "210mm");
  double x0 = 1e9, y0 = 1e9;
  for (const Polyline& r : svg.runs)
    for (const P& p : r) {
      x0 = std::min(x0, p.x);
      y0 = std::min(y0, p.y);
    }
  EXPECT_DOUBLE_EQ(x0, 15);
  EXPECT_DOUBLE_EQ(y0, 15);
  EXPECT_NE(fixture::read_file(out).find("stroke-width=\"0.5\""), std::string::npos);
}

TEST(Plot, TextFromAFileAndStandardInput) {
  const std::string text = temp_text("plot.txt", "AB\nIJ\n");
  const std::string a = fixture::temp_dir() + "/from-file.hpgl";
  ASSERT_EQ(strokefont({"plot", test_font(), "--text-file", text, "-o", a}).status, 0);
  const fixture::Run b =
      strokefont({"plot", test_font(), "AB\nIJ\n", "-o", "-", "--format", "hpgl"});
  EXPECT_EQ(fixture::read_file(a), b.out);
  const fixture::Run c =
      fixture::run("/bin/sh", {"-c", "\"$0\" plot \"$1\" --text-file - -o - --format hpgl < \"$2\"",
                               kStrokefont, test_font(), text});
  EXPECT_EQ(c.status, 0) << c.err;
  EXPECT_EQ(c.out, b.out);
  // A file's CR LF line ends are line ends: the CR would take room at a right-aligned line's end.
  const std::string crlf = temp_text("plot-crlf.txt", "AB\r\nIJ");
  EXPECT_EQ(
      strokefont({"plot", test_font(), "--text-file", crlf, "-o", "-", "--format", "hpgl",
                  "--align", "right"})
          .out,
      strokefont({"plot", test_font(), "AB\nIJ", "-o", "-", "--format", "hpgl", "--align", "right"})
          .out);
  // Standard output without --format is SVG.
  EXPECT_TRUE(strokefont({"plot", test_font(), "AB", "-o", "-"}).out.starts_with("<?xml"));
}

TEST(Plot, StatsAndMissingCharacters) {
  const std::string out = fixture::temp_dir() + "/stats.svg";
  const fixture::Run r = strokefont({"plot", test_font(), "AzBz", "-o", out, "--stats"});
  ASSERT_EQ(r.status, 0);
  EXPECT_NE(r.err.find("has no glyph for 'z' (0x7a); it draws nothing"), std::string::npos);
  EXPECT_EQ(r.err.find("'z'"), r.err.rfind("'z'")) << "named once";
  for (const char* line :
       {"characters: 4\n", "pen-down runs: 3\n", "order: optimized, from ",
        "pen up, as drawn: ", "pen up, ordered: ", "drawing time at 1000 mm/min: "})
    EXPECT_NE(r.err.find(line), std::string::npos) << line << "\n" << r.err;
}

// The pen-up travel of a G-code file: every G0 move, from X0 Y0 and back to it (G1 moves draw).
double gcode_travel(const std::string& text) {
  std::istringstream in(text);
  P at;
  double sum = 0;
  for (std::string line; std::getline(in, line);) {
    if (!line.starts_with("G0 X") && !line.starts_with("G1 X")) continue;
    std::istringstream words(line);
    std::string g, x, y;
    words >> g >> x >> y;
    const P to{std::stod(x.substr(1)), std::stod(y.substr(1))};
    if (g == "G0") sum += std::hypot(to.x - at.x, to.y - at.y);
    at = to;
  }
  return sum;
}

double stat(const std::string& err, const std::string& name) {
  const size_t at = err.find(name);
  EXPECT_NE(at, std::string::npos) << name << "\n" << err;
  return at == std::string::npos ? -1 : std::stod(err.substr(at + name.size()));
}

TEST(Plot, StatsAreTheTravelOfTheFileAndOrderingCutsIt) {
  const std::string text = "AB IJ. BA JI\nI.AB JAB\n  .BIJ AAB";
  double travel[2] = {};
  for (const bool as_drawn : {true, false}) {
    const std::string out = fixture::temp_dir() + "/travel.gcode";
    std::vector<std::string> args = {"plot", test_font(), text,   "-o",
                                     out,    "--stats",   "--at", "3,4"};
    if (as_drawn) args.insert(args.end(), {"--order", "as-drawn"});
    const fixture::Run r = strokefont(args);
    ASSERT_EQ(r.status, 0) << r.err;
    travel[as_drawn] = gcode_travel(fixture::read_file(out));
    EXPECT_NEAR(stat(r.err, "pen up, ordered: "), travel[as_drawn], 0.06);
    // The reading order's travel, the same in both runs: the as-drawn run comes first.
    EXPECT_NEAR(stat(r.err, "pen up, as drawn: "), travel[1], 0.06);
  }
  EXPECT_LT(travel[0], 0.8 * travel[1]);
}

// A PNG's size from its header.
std::pair<int, int> png_size(const std::string& png) {
  auto be32 = [&](size_t at) {
    int v = 0;
    for (size_t k = 0; k < 4; ++k) v = v * 256 + static_cast<unsigned char>(png.at(at + k));
    return v;
  };
  return {be32(16), be32(20)};
}

TEST(Render, TakesTheLayoutOfPlotAndIsUnchangedWithout) {
  // --size 15: a pixel a grid unit, the test font being 15 from descender to cap.
  auto render = [](std::vector<std::string> extra) {
    std::vector<std::string> args = {"render", test_font(), "AB IA BIB", "-o", "-", "--size", "15"};
    args.insert(args.end(), extra.begin(), extra.end());
    const fixture::Run r = strokefont(args);
    EXPECT_EQ(r.status, 0) << r.err;
    return r.out;
  };
  const std::string plain = render({});
  EXPECT_EQ(render({"--align", "left", "--letter-spacing", "0", "--width", "0"}), plain);
  const auto [w, h] = png_size(plain);
  const auto [ww, wh] = png_size(render({"--width", "38", "--align", "right"}));
  EXPECT_LT(ww, w);  // "AB IA" over "BIB": 38 wide instead of 64
  EXPECT_GT(wh, h);  // two lines
  EXPECT_EQ(w - ww, 64 - 38);
  EXPECT_EQ(png_size(render({"--letter-spacing", "2"})).first, w + 9 * 2);
}

// render and plot take a text by one rule: CR LF and a lone CR end a line as LF does (render
// drew a box for each CR, plot took CR LF from files only), and a text of no characters is
// refused by both (render wrote an empty picture with status 0).
TEST(Render, TakesTheTextAsPlotDoes) {
  auto run = [](const char* sub, const std::string& text, const char* ext) {
    return strokefont({sub, test_font(), text, "-o", "-", "--format", ext});
  };
  for (const auto& kind : {std::pair{"render", "png"}, {"plot", "svg"}}) {
    // Named, not bound: clang's lambdas cannot capture a structured binding.
    const char* sub = kind.first;
    const char* ext = kind.second;
    SCOPED_TRACE(sub);
    // plot has --format; render writes PNG to standard output by itself.
    auto drawn = [&](const std::string& text) {
      const fixture::Run r = std::string(sub) == "render"
                                 ? strokefont({sub, test_font(), text, "-o", "-"})
                                 : run(sub, text, ext);
      EXPECT_EQ(r.status, 0) << r.err;
      EXPECT_EQ(r.err, "");  // no character is missing: CR is no character to draw
      return r.out;
    };
    const std::string lf = drawn("AB\nIA");
    EXPECT_EQ(drawn("AB\r\nIA"), lf);
    EXPECT_EQ(drawn("AB\rIA"), lf);
    EXPECT_NE(drawn("ABIA"), lf);
    for (const std::string empty : {"", "\n", "\r\n\n"}) {
      const fixture::Run r = std::string(sub) == "render"
                                 ? strokefont({sub, test_font(), empty, "-o", "-"})
                                 : run(sub, empty, ext);
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.out, "");
      EXPECT_NE(r.err.find("strokefont " + std::string(sub) + ": TEXT is empty"), std::string::npos)
          << r.err;
    }
  }
}

// A letter spacing that makes an advance negative sets each letter before the one it follows
// ("AB IA" drawn as "AI BA"): both commands refuse it and say how far it may go; an advance of
// 0 is the tightest they draw. The test font's narrowest glyph that the text holds is I, 4
// units; at --size 15 (render) and --height 10mm (plot) a unit is 1 px and 1 mm.
TEST(Render, LetterSpacingThatRunsTheTextBackwardsIsRefused) {
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* message;
  };
  const Case cases[] = {
      {{"render", test_font(), "AB IA", "-o", "-", "--size", "15", "--letter-spacing", "-4"},
       0,
       ""},
      {{"render", test_font(), "AB IA", "-o", "-", "--size", "15", "--letter-spacing", "-4.5"},
       1,
       "strokefont render: --letter-spacing: -4.5 makes an advance negative ('I' (0x49)'s, "
       "-0.5), so that the text would run backwards; give at least -4"},
      {{"plot", test_font(), "AB IA", "-o", "-", "--letter-spacing", "-4mm"}, 0, ""},
      {{"plot", test_font(), "AB IA", "-o", "-", "--letter-spacing", "-2cm"},
       1,
       "strokefont plot: --letter-spacing: -20 mm makes an advance negative ('I' (0x49)'s, -16 "
       "mm), so that the text would run backwards; give at least -4 mm"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args.back());
    const fixture::Run r = strokefont(c.args);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_EQ(r.err.substr(0, r.err.find('\n')), c.message);
  }
}

struct BadCase {
  const char* name;
  std::vector<std::string> args;  // after FONT; "-o OUT" is added when no OUT is given
  std::string message;
  const char* out = "bad.svg";  // OUT's name in the test's folder
};

TEST(Plot, BadInputNamesTheOptionFailsAndWritesNothing) {
  const BadCase cases[] = {
      {"unknown_extension",
       {"AB", "-o", "OUT"},
       ".plt or .dxf files (or - for standard output), not .pdf",
       "bad.pdf"},
      {"zero_height", {"AB", "--height", "0"}, "--height: 0 mm is not a positive length"},
      {"absurd_height", {"AB", "--height", "11000mm"}, "--height: 11000 mm is not a positive"},
      {"unknown_unit", {"AB", "--height", "11m"}, "--height: '11m' is not a length (a number"},
      {"unitless_word", {"AB", "--height", "big"}, "--height: 'big'"},
      {"negative_width", {"AB", "--width", "-5mm"}, "--width: -5 mm is not a positive length"},
      {"absurd_width", {"AB", "--width", "10001mm"}, "--width"},
      {"bad_page", {"AB", "--page", "B7"}, "--page: 'B7'"},
      {"page_too_small",
       {"ABABABABABABABABABAB", "--height", "20mm", "--page", "A5"},
       "--page: the text"},
      {"bad_at", {"AB", "--at", "5"}, "--at: '5'"},
      // Past 10 m the cast to the file's integers overflowed and the pen went to -2^63.
      {"at_overflow",
       {"AB", "--at", "1e308,1e308"},
       "--at: 1e+308 mm is not a length of at most 10 m",
       "bad.gcode"},
      {"at_far_hpgl", {"AB", "--at", "-1e9,0"}, "--at: -1000000000 mm is not a length", "bad.hpgl"},
      // Within 10 m, but the drawing reaches past what HPGL's coordinates hold.
      {"beyond_hpgl",
       {std::string(4000, 'B'), "--height", "10000mm"},
       "--at: the drawing, ",
       "bad.hpgl"},
      // A grid unit finer than the file's step puts every point in one place.
      {"height_below_step",
       {"AB", "--height", "1e-300mm"},
       "--height: 1e-300 mm makes a grid unit 1e-301 mm, finer than the 0.001 mm that G-code is "
       "written in; give at least 0.01 mm",
       "bad.gcode"},
      {"height_below_hpgl_step",
       {"AB", "--height", "0.1mm"},
       "finer than the 0.025 mm that HPGL is written in; give at least 0.25 mm",
       "bad.hpgl"},
      {"line_spacing", {"AB", "--line-spacing", "0"}, "--line-spacing: 0 is outside 0.01..100"},
      {"feed_word", {"AB", "--feed", "fast"}, "--feed: fast is not a number"},
      // A nan angle on a circle laid the text out at nan and the ordering never ended.
      {"angle_nan",
       {"AB", "--circle", "40mm", "--angle", "nan"},
       "strokefont plot: --angle: nan is not a finite number"},
      {"rotate_inf", {"AB", "--rotate", "-inf"}, "strokefont plot: --rotate: -inf is not a finite"},
      {"negative_margin", {"AB", "--margin", "-1"}, "--margin: -1 mm is not a length, not neg"},
      {"empty_text", {""}, "strokefont plot: TEXT is empty"},
      {"empty_text_file", {"--text-file", "EMPTY"}, "plot-empty.txt: is empty"},
      {"nothing_drawn", {"   "}, "strokefont plot: TEXT draws no line"},
      {"file_draws_nothing", {"--text-file", "BLANK"}, "plot-blank.txt: draws no line"},
      // A text file that is some other file: its first byte that no text holds, placed.
      {"file_with_nul",
       {"--text-file", "BINARY"},
       "plot-binary.txt: line 2, column 2 (byte 4): a NUL byte: this is no text"},
      {"file_not_utf8",
       {"--text-file", "LATIN1"},
       "plot-latin1.txt: line 1, column 4 (byte 3): byte 0xe9 is not UTF-8"},
  };
  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string out = fixture::temp_dir() + "/" + c.out;
    std::vector<std::string> args = {"plot", test_font()};
    args.insert(args.end(), c.args.begin(), c.args.end());
    if (std::find(args.begin(), args.end(), "-o") == args.end())
      args.insert(args.end(), {"-o", "OUT"});
    std::replace(args.begin(), args.end(), std::string("OUT"), out);
    std::replace(args.begin(), args.end(), std::string("EMPTY"), temp_text("plot-empty.txt", ""));
    std::replace(args.begin(), args.end(), std::string("BLANK"),
                 temp_text("plot-blank.txt", "  \n "));
    std::replace(args.begin(), args.end(), std::string("BINARY"),
                 temp_text("plot-binary.txt", std::string("AB\nC\0D", 6)));
    std::replace(args.begin(), args.end(), std::string("LATIN1"),
                 temp_text("plot-latin1.txt", "caf\xe9"));
    const fixture::Run r = strokefont(args);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_FALSE(fixture::file_exists(out));
  }
}

// Under a memory limit the command says so and writes nothing, where it used to abort.
TEST(Plot, RunningOutOfMemoryIsAMessage) {
  if (SKRIB_SANITIZED) GTEST_SKIP() << "the sanitizers' allocator is not the one preloaded";
  const std::string text = temp_text("plot-long.txt", std::string(4 << 20, 'A'));
  for (const char* ext : {".gcode", ".svg"}) {
    const std::string out = fixture::temp_dir() + "/oom" + ext;
    fixture::RunOptions limited;
    limited.extra_env = {"LD_PRELOAD=" FAILALLOC_LIB, "SKRIB_FAIL_MALLOC_ABOVE=16777216"};
    const fixture::Run r =
        fixture::run(kStrokefont, {"plot", test_font(), "--text-file", text, "-o", out}, limited);
    EXPECT_EQ(r.status, 1) << ext;
    EXPECT_NE(r.err.find("strokefont plot: ran out of memory; nothing was written"),
              std::string::npos)
        << r.err;
    EXPECT_FALSE(fixture::file_exists(out));
  }
  // Nor is a new file left beside it.
  const fixture::Run ls = fixture::run("/bin/sh", {"-c", "ls -a \"$0\"", fixture::temp_dir()});
  EXPECT_EQ(ls.out.find(".strokefont-"), std::string::npos) << ls.out;
}

TEST(Plot, AnOutputNamingAnInputIsRefused) {
  // The font and the text file, each reached by another name: a hard link.
  const std::string font_copy = fixture::temp_dir() + "/plot-input.skf";
  const std::string text = temp_text("plot-input.txt", "AB");
  const std::string text_link = fixture::temp_dir() + "/plot-input.svg";
  const std::string font_link = fixture::temp_dir() + "/plot-input-font.svg";
  ::unlink(font_copy.c_str());
  ::unlink(text_link.c_str());
  ::unlink(font_link.c_str());
  ASSERT_EQ(strokefont({"compile",
                        temp_text("plot-input.json",
                                  R"({"glyphs": [{"code": "A", "strokes": "M0,0 L5,9"}]})"),
                        "-o", font_copy})
                .status,
            0);
  ASSERT_EQ(::link(font_copy.c_str(), font_link.c_str()), 0);
  ASSERT_EQ(::link(text.c_str(), text_link.c_str()), 0);
  const std::string font_bytes = fixture::read_file(font_copy);
  fixture::Run r = strokefont({"plot", font_copy, "A", "-o", font_link});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("is the input file " + font_copy), std::string::npos) << r.err;
  r = strokefont({"plot", font_copy, "--text-file", text, "-o", text_link});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("is the input file " + text), std::string::npos) << r.err;
  EXPECT_EQ(fixture::read_file(font_copy), font_bytes);
  EXPECT_EQ(fixture::read_file(text), "AB");
}

}  // namespace
