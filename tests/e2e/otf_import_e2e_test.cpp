// Outline fonts read back as stroked fonts: single-line exports imported glyph for glyph, the
// outlines of real fonts, the centre lines of three sans and monospaced families measured by
// how well one round pen drawing them covers the original, and the refusals.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include <cairo.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "fontfile/lines.h"
#include "fontfile/load.h"
#include "formats/otf_import.h"
#include "support/commands.h"
#include "support/fixture.h"
#include "support/run.h"

namespace {

using fixture::strokefont;

const std::string kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const std::string kLiberationSans =
    "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";
const std::string kNotoSansMono = "/usr/share/fonts/truetype/noto/NotoSansMono-Regular.ttf";

// Makes one level below the shared temporary directory and ignores the result of mkdir, so a
// directory that is already there is reused with its contents. Each test passes its own name,
// which keeps the output files of the tests apart.
std::string fresh_dir(const std::string& name) {
  const std::string dir = fixture::temp_dir() + "/" + name;
  ::mkdir(dir.c_str(), 0755);
  return dir;
}

// Any failure of stat, not only a missing file, counts as absent.
bool exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

// The median top of the capitals, in grid units: what an import scales to --cap.
int capitals_top(const fontfile::LoadedFont& font) {
  std::vector<int> tops;
  for (const fontfile::Glyph& g : font.glyphs) {
    if (g.code < 'A' || g.code > 'Z') continue;
    // -1000 lies below any grid coordinate and marks a glyph without points, so a blank capital is
    // left out and does not pull the median down.
    int top = -1000;
    for (const auto& line : fontfile::glyph_lines(g.strokes))
      for (const auto& p : line) top = std::max<int>(top, p.y);
    if (top > -1000) tops.push_back(top);
  }
  std::sort(tops.begin(), tops.end());
  // With an even count this takes the upper of the two middle values: 26 tops give index 13, the
  // 14th smallest. The result 0 tells the caller that there is no capital to scale by.
  return tops.empty() ? 0 : tops[tops.size() / 2];
}

// ---- single-line fonts, both ways --------------------------------------------------------------

// Every Hershey font with capitals, exported as a single-line font and imported again at its
// own capitals' height, gives back every glyph: its width and its lines, point for point.
TEST(ImportOtf, SingleLineExportsComeBackGlyphForGlyph) {
  std::vector<std::string> names = fixture::hershey_font_names();
  ASSERT_FALSE(names.empty());
  const std::string dir = fresh_dir("round-trip");
  int tried = 0;
  for (const std::string& name : names) {
    const std::string skf = dir + "/" + name + ".skf";
    ASSERT_EQ(strokefont({"import-hershey", fixture::hershey_font(name), "-o", skf}).status, 0);
    const fontfile::LoadedFont original = fixture::load_font(skf);
    const int cap = capitals_top(original);
    if (cap <= 0) continue;  // no capitals to measure the scale by
    // Both passes import to the same "-back.skf" path, so the second one needs the import to
    // replace an existing file.
    for (const char* ext : {".ttf", ".woff2"}) {
      const std::string otf = dir + "/" + name + ext, back = dir + "/" + name + "-back.skf";
      ASSERT_EQ(strokefont({"export-otf", skf, "-o", otf, "--single-line"}).status, 0) << name;
      // The exported outlines have their own units. Passing the original's median capital height
      // as --cap brings them back to the original grid, without which the exact comparisons below
      // could not hold.
      const fixture::Run r =
          strokefont({"import-otf", otf, "-o", back, "--cap", std::to_string(cap)});
      ASSERT_EQ(r.status, 0) << name << ext << ": " << r.err;
      // The import is given no option naming the kind of font, so this message shows that it
      // recognised the single strokes from the outlines themselves.
      EXPECT_NE(r.err.find("a single-stroke font"), std::string::npos) << r.err;
      const fontfile::LoadedFont imported = fixture::load_font(back);
      std::map<int, const fontfile::Glyph*> by_code;
      // The map points into imported.glyphs, so that vector must stay alive and unchanged while
      // the map is in use. If a code occurred twice, the later glyph would win.
      for (const fontfile::Glyph& g : imported.glyphs) by_code[g.code] = &g;
      for (const fontfile::Glyph& g : original.glyphs) {
        if (g.code < 0x20 || g.code == 0x7f) continue;  // no character in an outline font
        const auto it = by_code.find(g.code);
        ASSERT_NE(it, by_code.end()) << name << ext << ": code " << g.code << " is missing";
        EXPECT_EQ(it->second->width, g.width) << name << ext << ": code " << g.code;
        // Compares the decoded lines, not the raw strokes, so a different encoding of the same
        // points still passes.
        EXPECT_EQ(fontfile::glyph_lines(it->second->strokes), fontfile::glyph_lines(g.strokes))
            << name << ext << ": code " << g.code;
      }
    }
    ++tried;
  }
  // Fonts without capitals are skipped above, so this keeps the test from passing when nearly all
  // of them were skipped. A font counts once, after both file formats.
  EXPECT_GT(tried, 10);
}

// --face picks a face of a collection; one past the last is refused with the faces it holds.
TEST(ImportOtf, FacePicksTheFaceOfACollection) {
  const std::string dir = fresh_dir("collection");
  const std::string futural = dir + "/futural.skf", ttc = dir + "/both.ttc";
  ASSERT_EQ(strokefont({"import-hershey", fixture::hershey_font("futural"), "-o", futural}).status,
            0);
  ASSERT_EQ(strokefont({"export-otf", SAMPLE_FONT, "-o", dir + "/a.ttf", "--single-line"}).status,
            0);
  ASSERT_EQ(strokefont({"export-otf", futural, "-o", dir + "/b.ttf", "--single-line"}).status, 0);
  // The order of the arguments fixes the face numbers: a.ttf, made from the sample font, becomes
  // face 0 and b.ttf, made from futural, face 1. This step needs fontTools installed for
  // /usr/bin/python3.
  const fixture::Run made =
      fixture::run("/usr/bin/python3", {"-c",
                                        "import sys\n"
                                        "from fontTools.ttLib import TTFont, TTCollection\n"
                                        "c = TTCollection()\n"
                                        "c.fonts = [TTFont(sys.argv[1]), TTFont(sys.argv[2])]\n"
                                        "c.save(sys.argv[3])\n",
                                        dir + "/a.ttf", dir + "/b.ttf", ttc});
  ASSERT_EQ(made.status, 0) << made.err;
  for (const auto& [face, source] : {std::pair<std::string, std::string>{"0", SAMPLE_FONT},
                                     std::pair<std::string, std::string>{"1", futural}}) {
    const std::string out = dir + "/face" + face + ".skf";
    const fixture::Run r = strokefont({"import-otf", ttc, "--face", face, "-o", out});
    ASSERT_EQ(r.status, 0) << r.err;
    // Futural has a glyph at 0x7f that does not survive the export, so face 1 comes back one glyph
    // short of its source. The sample font is expected back in full.
    EXPECT_EQ(fixture::load_font(out).glyphs.size(),
              fixture::load_font(source).glyphs.size() - (face == "1" ? 1 : 0))  // 0x7f
        << face;
  }
  const fixture::Run r = strokefont({"import-otf", ttc, "--face", "2", "-o", dir + "/no.skf"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("--face: 2 is out of range: the file holds 2 faces (0 to 1)"),
            std::string::npos)
      << r.err;
}

// ---- outlines ----------------------------------------------------------------------------------

int contours_of(const std::string& font, char32_t c) {
  // Opens and closes its own library and face on each call, so it can be used in any order with
  // the rest. The count includes inner contours: an O, with its outer and inner edge, gives 2.
  FT_Library lib;
  FT_Face face;
  FT_Init_FreeType(&lib);
  FT_New_Face(lib, font.c_str(), 0, &face);
  FT_Load_Char(face, c, FT_LOAD_NO_SCALE);
  const int n = face->glyph->outline.n_contours;
  FT_Done_Face(face);
  FT_Done_FreeType(lib);
  return n;
}

// Each contour becomes one closed run, the capitals standing --cap tall on the base line.
TEST(ImportOtf, OutlinesAreOneClosedRunAContour) {
  const std::string out = fresh_dir("outline") + "/sans.skf";
  const fixture::Run r = strokefont({"import-otf", kDejaVuSans, "-o", out, "--outline"});
  ASSERT_EQ(r.status, 0) << r.err;
  const fontfile::LoadedFont font = fixture::load_font(out);
  // No --cap was given, so 21 is the command's default height.
  EXPECT_EQ(font.header.org_to_cap, 21);
  EXPECT_EQ(font.header.org_to_base, 0);
  int glyphs = 0;
  for (const fontfile::Glyph& g : font.glyphs) {
    // The range 0x21 to 0x7e is printable ASCII without the space, which has no contour to
    // compare. It holds 94 codes, the count expected after the loop.
    if (g.code < 0x21 || g.code > 0x7e) continue;
    const auto lines = fontfile::glyph_lines(g.strokes);
    EXPECT_EQ(static_cast<int>(lines.size()),
              contours_of(kDejaVuSans, static_cast<char32_t>(g.code)))
        << "code " << g.code;
    for (const auto& line : lines) EXPECT_EQ(line.front(), line.back()) << "code " << g.code;
    ++glyphs;
  }
  EXPECT_EQ(glyphs, 94);
  // H has a flat top, so its highest point must land exactly on the cap height, where a round
  // letter may overshoot it.
  const fontfile::Glyph* h = font.glyph('H');
  ASSERT_NE(h, nullptr);
  int top = 0;
  for (const auto& line : fontfile::glyph_lines(h->strokes))
    for (const auto& p : line) top = std::max<int>(top, p.y);
  EXPECT_EQ(top, 21);
}

// ---- centre lines
// --------------------------------------------------------------------------------

// A glyph drawn into an 8-bit mask `width` by `height` pixels, font unit (x, y) at pixel
// ((x - x0) * s, (y0 - y) * s).
struct Canvas {
  int width = 0, height = 0;
  // x0 is the font x at the left edge and y0 the font y at the top edge. The y axis is flipped
  // because font units grow upwards and image rows downwards.
  double x0 = 0, y0 = 0, s = 1;
};

// A new cairo image surface starts fully transparent, so only what is drawn later counts. The
// caller owns it and must destroy it after taking the mask.
cairo_surface_t* blank(const Canvas& c) {
  return cairo_image_surface_create(CAIRO_FORMAT_A8, c.width, c.height);
}

// Packs the surface into w * h flags, row by row without padding, so masks made from the same
// Canvas can be compared index by index.
std::vector<bool> mask_of(cairo_surface_t* surface) {
  // Cairo requires the flush before the pixels are read directly, as drawing may still be pending.
  cairo_surface_flush(surface);
  const int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
  // Cairo may pad each row for alignment, so rows are stepped by the stride and not by the width.
  const int stride = cairo_image_surface_get_stride(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  std::vector<bool> m(static_cast<size_t>(w * h));
  // A pixel is set when its coverage is at least 128 of 255, about half, which turns antialiased
  // edges into a plain yes or no.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) m[static_cast<size_t>(y * w + x)] = data[y * stride + x] >= 128;
  return m;
}

// The state FreeType hands to the four callbacks below as their user pointer. lx and ly hold the
// current point in pixels; each callback must update them, because a quadratic curve needs its
// start point and FreeType passes only the control and end points.
struct Decomposer {
  cairo_t* cr;
  Canvas c;
  double lx = 0, ly = 0;
  double px(const FT_Vector* v) const { return (static_cast<double>(v->x) - c.x0) * c.s; }
  double py(const FT_Vector* v) const { return (c.y0 - static_cast<double>(v->y)) * c.s; }
};

// The callbacks return 0 because any other value makes FT_Outline_Decompose stop early.
int move_to(const FT_Vector* to, void* u) {
  auto* d = static_cast<Decomposer*>(u);
  cairo_move_to(d->cr, d->px(to), d->py(to));
  d->lx = d->px(to), d->ly = d->py(to);
  return 0;
}
int line_to(const FT_Vector* to, void* u) {
  auto* d = static_cast<Decomposer*>(u);
  cairo_line_to(d->cr, d->px(to), d->py(to));
  d->lx = d->px(to), d->ly = d->py(to);
  return 0;
}
// Cairo draws only cubic curves, so the quadratic is raised to a cubic of exactly the same shape:
// each control point lies two thirds of the way from an end to the quadratic's control point. With
// x running from 0 to 60 and the control at 30, the cubic's controls are at 20 and 40.
int conic_to(const FT_Vector* c, const FT_Vector* to, void* u) {
  auto* d = static_cast<Decomposer*>(u);
  const double cx = d->px(c), cy = d->py(c), x = d->px(to), y = d->py(to);
  cairo_curve_to(d->cr, d->lx + 2.0 / 3 * (cx - d->lx), d->ly + 2.0 / 3 * (cy - d->ly),
                 x + 2.0 / 3 * (cx - x), y + 2.0 / 3 * (cy - y), x, y);
  d->lx = x, d->ly = y;
  return 0;
}
int cubic_to(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* u) {
  auto* d = static_cast<Decomposer*>(u);
  cairo_curve_to(d->cr, d->px(c1), d->py(c1), d->px(c2), d->py(c2), d->px(to), d->py(to));
  d->lx = d->px(to), d->ly = d->py(to);
  return 0;
}

// The original glyph, filled as renderers fill it.
std::vector<bool> filled(FT_Face face, char32_t ch, const Canvas& c) {
  cairo_surface_t* surface = blank(c);
  cairo_t* cr = cairo_create(surface);
  // Unscaled loading gives coordinates in font units, which is what px and py expect.
  FT_Load_Char(face, ch, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING);
  Decomposer d{cr, c};
  // The two zeros are FreeType's shift and delta, so the coordinates reach the callbacks
  // unchanged.
  FT_Outline_Funcs funcs{move_to, line_to, conic_to, cubic_to, 0, 0};
  FT_Outline_Decompose(&face->glyph->outline, &funcs, &d);
  // The nonzero winding rule keeps overlapping contours of the same direction filled, where the
  // even-odd rule would cut a hole in the overlap.
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  cairo_fill(cr);
  cairo_destroy(cr);
  std::vector<bool> m = mask_of(surface);
  cairo_surface_destroy(surface);
  return m;
}

// The imported glyph's lines drawn with a round pen `pen` font units wide.
std::vector<bool> stroked(const fontfile::Glyph& g, double scale, double pen, const Canvas& c) {
  cairo_surface_t* surface = blank(c);
  cairo_t* cr = cairo_create(surface);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_width(cr, pen * c.s);
  for (const auto& line : fontfile::glyph_lines(g.strokes)) {
    for (size_t k = 0; k < line.size(); ++k) {
      // scale is grid units per font unit, so dividing by it takes a point back to font units
      // before the canvas mapping. At a scale of 0.02, a grid y of 21 is 1050 font units.
      const double x = (line[k].x / scale - c.x0) * c.s, y = (c.y0 - line[k].y / scale) * c.s;
      if (k == 0)
        cairo_move_to(cr, x, y);
      else
        cairo_line_to(cr, x, y);
    }
    // A dot is a run of two equal points. Its segment has no length, and cairo paints it as a disc
    // only because the line cap is round.
    if (line.size() == 2 && line[0] == line[1]) cairo_rel_line_to(cr, 0, 0);
  }
  cairo_stroke(cr);
  cairo_destroy(cr);
  std::vector<bool> m = mask_of(surface);
  cairo_surface_destroy(surface);
  return m;
}

// Pixels set in both masks over pixels set in either, from 0 to 1. Two masks of 100 pixels sharing
// 90 give 90 / 110, about 0.82. Both must have the same size; two empty masks count as a perfect
// match, which also avoids dividing by zero.
double iou(const std::vector<bool>& a, const std::vector<bool>& b) {
  size_t both = 0, either = 0;
  for (size_t k = 0; k < a.size(); ++k) {
    both += a[k] && b[k];
    either += a[k] || b[k];
  }
  return either ? static_cast<double>(both) / static_cast<double>(either) : 1;
}

struct Coverage {
  double mean = 0;
  double pen = 0;                                  // in stems
  // The score comes first in the pair so that a plain sort orders the glyphs by it.
  std::vector<std::pair<double, char>> per_glyph;  // worst first
  int cap = 0;
};

// The centre lines of the letters and digits, drawn with the round pen between half and twice
// the stem that covers best, against the glyphs rasterised with their capitals 200 pixels tall.
Coverage coverage(const std::string& path) {
  // The memory face opened below reads from these bytes without copying them, so they must outlive
  // FT_Done_Face.
  const std::string bytes = fixture::read_file(path);
  formats::OtfImportOptions o;
  o.strokes = formats::OtfStrokes::CentreLine;
  o.cap = 0;
  o.codes.reset();
  const std::string chars = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  for (const char ch : chars) o.codes.set(static_cast<unsigned char>(ch));
  const auto r = formats::import_otf(bytes, o);
  EXPECT_TRUE(r.ok()) << path << ": " << (r.ok() ? "" : r.error().text());
  // The expectation above does not end the function, and r must not be used without a value. The
  // default Coverage has a mean of 0, so the caller's threshold fails too.
  if (!r.ok()) return {};
  EXPECT_TRUE(r->skipped.empty()) << path;
  // The font is written out and loaded again, so what is measured is the glyphs as the file holds
  // them.
  const std::vector<uint8_t> written = fontfile::write_font(r->font)->bytes;
  const fontfile::LoadedFont font = fontfile::load_font({written.data(), written.size()});

  FT_Library lib;
  FT_Face face;
  FT_Init_FreeType(&lib);
  FT_New_Memory_Face(lib, reinterpret_cast<const FT_Byte*>(bytes.data()),
                     static_cast<FT_Long>(bytes.size()), 0, &face);
  // H has straight edges and a flat top, so its control box equals its true bounds and yMax is the
  // cap height without overshoot.
  FT_Load_Char(face, 'H', FT_LOAD_NO_SCALE);
  FT_BBox box;
  FT_Outline_Get_CBox(&face->glyph->outline, &box);
  const double cap = static_cast<double>(box.yMax);
  Canvas canvas;
  // With this scale and y0, the base line falls on row 260, the top of the capitals on row 60, and
  // the canvas is about 360 rows high, which leaves room for accents above and descenders below.
  canvas.s = 200 / cap;
  canvas.x0 = -0.3 * cap;
  canvas.y0 = 1.3 * cap;
  canvas.height = static_cast<int>(1.8 * cap * canvas.s);
  canvas.width = static_cast<int>(static_cast<double>(face->max_advance_width) * canvas.s +
                                  0.6 * cap * canvas.s);
  // The stem: the filled width across the middle of the I.
  const std::vector<bool> i_mask = filled(face, 'I', canvas);
  // Half the cap height falls on about row 160. Measuring there keeps the serifs of a monospaced
  // I, at its top and foot, out of the stem width.
  const int mid = static_cast<int>((canvas.y0 - cap / 2) * canvas.s);
  int run = 0;
  for (int x = 0; x < canvas.width; ++x) run += i_mask[static_cast<size_t>(mid * canvas.width + x)];
  const double stem = run / canvas.s;

  // The originals do not depend on the pen, so they are drawn once and reused for each width, in
  // the order of chars.
  std::vector<std::vector<bool>> originals;
  for (const char ch : chars)
    originals.push_back(filled(face, static_cast<unsigned char>(ch), canvas));
  Coverage best;
  best.cap = r->cap;
  // Tries 16 widths from 0.5 to 2.0 stems. The bound is slightly above 2 because repeated adding
  // of 0.1 is inexact and could otherwise lose the last step.
  for (double f = 0.5; f <= 2.001; f += 0.1) {
    Coverage c;
    c.pen = f;
    c.cap = r->cap;
    for (size_t k = 0; k < chars.size(); ++k) {
      const fontfile::Glyph* g = font.glyph(static_cast<unsigned char>(chars[k]));
      // A glyph absent from the imported font scores 0 and still counts in the mean, so leaving
      // glyphs out cannot raise the result.
      const double v = g ? iou(originals[k], stroked(*g, r->scale, f * stem, canvas)) : 0;
      c.per_glyph.push_back({v, chars[k]});
      c.mean += v / static_cast<double>(chars.size());
    }
    // One pen is chosen for the whole alphabet by the mean, not one per glyph. On a tie the
    // narrower pen stays, as only a greater mean replaces it.
    if (c.mean > best.mean) best = c;
  }
  std::sort(best.per_glyph.begin(), best.per_glyph.end());
  FT_Done_Face(face);
  FT_Done_FreeType(lib);
  return best;
}

TEST(ImportOtf, CentreLinesCoverSansAndMonospacedGlyphs) {
  for (const std::string& path : {kDejaVuSans, kLiberationSans, kNotoSansMono}) {
    ASSERT_TRUE(exists(path)) << path << " is missing (scripts/deps.sh installs it)";
    const Coverage c = coverage(path);
    std::string worst;
    for (size_t k = 0; k < 5 && k < c.per_glyph.size(); ++k) {
      char buf[32];
      std::snprintf(buf, sizeof buf, "%s%c %.3f", k ? ", " : "", c.per_glyph[k].second,
                    c.per_glyph[k].first);
      worst += buf;
    }
    // Printed on success as well, so a drop in quality shows before it crosses the threshold.
    std::printf("%s: mean IoU %.3f with a pen of %.2f stems at --cap %d; worst %s\n", path.c_str(),
                c.mean, c.pen, c.cap, worst.c_str());
    EXPECT_GE(c.mean, 0.85) << path << "; worst " << worst;
  }
}

// Each letter is drawn with no more than half again the fewest pen trails its shape needs: one
// for a shape without forks, and for each fork a trail begun or ended there.
TEST(ImportOtf, CentreLinesAreJoinedIntoFewRuns) {
  const std::string out = fresh_dir("centre") + "/sans.skf";
  const fixture::Run r =
      strokefont({"import-otf", kDejaVuSans, "-o", out, "--centerline", "--cap", "auto"});
  ASSERT_EQ(r.status, 0) << r.err;
  const fontfile::LoadedFont font = fixture::load_font(out);
  // A connected shape needs half as many trails as it has points where an odd number of lines
  // meet, and at least one. H has four ends and two forks, six such points, so 3; the crossing in
  // X joins four lines and only its four ends count, so 2. The i needs 2 because its dot is
  // separate.
  const std::vector<std::pair<char, int>> fewest = {
      {'C', 1}, {'D', 1}, {'I', 1}, {'J', 1}, {'L', 1}, {'M', 1}, {'N', 1}, {'O', 1}, {'P', 1},
      {'S', 1}, {'U', 1}, {'V', 1}, {'W', 1}, {'Z', 1}, {'B', 1}, {'A', 2}, {'E', 2}, {'F', 2},
      {'T', 2}, {'X', 2}, {'Y', 2}, {'H', 3}, {'c', 1}, {'l', 1}, {'o', 1}, {'s', 1}, {'v', 1},
      {'w', 1}, {'z', 1}, {'x', 2}, {'i', 2}, {'0', 1}, {'2', 1}, {'7', 1}, {'8', 1}};
  for (const auto& [ch, n] : fewest) {
    const fontfile::Glyph* g = font.glyph(static_cast<unsigned char>(ch));
    ASSERT_NE(g, nullptr) << ch;
    // The half is an integer division, so a shape needing 1 trail may have no extra, one needing 2
    // may have 3, and one needing 3 may have 4.
    EXPECT_LE(fontfile::glyph_lines(g->strokes).size(), static_cast<size_t>(n + n / 2))
        << "'" << ch << "' needs " << n;
  }
}

// ---- bad input
// -----------------------------------------------------------------------------------

TEST(ImportOtf, RefusesWhatItCannotImportAndWritesNothing) {
  const std::string dir = fresh_dir("refused");
  const std::string single = dir + "/single.ttf";
  ASSERT_EQ(strokefont({"export-otf", SAMPLE_FONT, "-o", single, "--single-line"}).status, 0);
  // The eight bytes of the PNG signature followed by zeros, enough to be recognised as a picture
  // without being a complete one.
  const std::string png = fixture::temp_text(
      "picture.png", std::string("\x89PNG\r\n\x1a\n", 8) + std::string(64, '\0'));
  const std::string junk = fixture::temp_text("junk.ttf", std::string(300, 'x'));
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  // Each message is a fragment looked for within the error output. In the --cap 63 case the
  // capitals already reach the top row of the grid, so whatever rises above them has no room.
  const std::vector<Case> cases = {
      {{png}, "picture.png: this is a PNG picture, not a font"},
      {{junk}, "junk.ttf: not a font FreeType reads"},
      {{single, "--face", "1"}, "--face: 1 is out of range: the file holds 1 face (0)"},
      {{kDejaVuSans},
       "not a single-stroke font: glyph 'exclam' (unicode \"!\"), contour 1 does "
       "not go back along itself; --outline imports the outlines"},
      {{single, "--codes", "0x01-0x1f"}, "the font's cmap maps none of the chosen codes"},
      {{single, "--centerline"}, "no centre line can be made: its outline encloses no area"},
      {{single, "--centerline", "--skip-unfit"}, "no glyph has a centre line"},
      {{kDejaVuSans, "--outline", "--cap", "63"}, "lies outside -64..63 at --cap 63; the largest"},
      {{kDejaVuSans, "--outline", "--centerline"}, "excludes"},
  };
  for (const Case& c : cases) {
    const std::string out = dir + "/out.skf";
    // The cases share one output path, so this makes sure that a file found after the run was
    // written by that run and not by an earlier case.
    ASSERT_FALSE(exists(out));
    std::vector<std::string> args = {"import-otf"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    args.insert(args.end(), {"-o", out});
    const fixture::Run r = strokefont(args);
    EXPECT_EQ(r.status, 1) << c.message << ": " << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_FALSE(exists(out)) << c.message;
  }
}

// A glyph that does not fit is named; --skip-unfit leaves it out, writes the rest, status 2.
TEST(ImportOtf, SkipUnfitLeavesOutWhatDoesNotFitWithStatusTwo) {
  const std::string out = fresh_dir("unfit") + "/sans.skf";
  const fixture::Run r = strokefont(
      {"import-otf", kDejaVuSans, "-o", out, "--outline", "--cap", "50", "--skip-unfit", "-v"});
  // Status 2 sets a font written with glyphs left out apart from full success, 0, and from a
  // refusal that writes nothing, 1.
  EXPECT_EQ(r.status, 2) << r.err;
  EXPECT_NE(r.err.find("left out as not fitting the grid: glyph"), std::string::npos) << r.err;
  const fontfile::LoadedFont font = fixture::load_font(out);
  // At --cap 50 the A stays below the grid's top of 63, so it must be among the glyphs kept.
  EXPECT_NE(font.glyph('A'), nullptr);
}

}  // namespace
