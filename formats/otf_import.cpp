/*
 * Turns an outline font read through FreeType into a stroked font whose coordinates are fitted to
 * a cap height in grid units. The path is one way: open a face, load the chosen codes' contours in
 * font units, make strokes of them as outlines, retraced single strokes or centre lines, then fit
 * and name the result. Helpers report trouble through fail(), which leaves them at once and
 * reaches callers as a Result through caught(). The raw contours stay with each loaded glyph,
 * because they are walked more than once: to test for single strokes, to measure the capitals and
 * to make the strokes asked for.
 */
#include "formats/otf_import.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <memory>

#include "formats/file_kind.h"
#include "formats/glyph_names.h"
#include "formats/text.h"

namespace formats {

namespace {

// The longest contour searched for the point it turns back at: the search costs the square of
// its length, and a stroke of a single-stroke font has some tens of points.
constexpr size_t kMaxRetracedPoints = 4096;
// The flattened outline's step for the centre lines, in grid units at the largest cap: the
// outline stays within a tenth of a grid unit of its curves.
constexpr double kFlatness = 0.1;

// Owns the FreeType instance. It has to outlive each face opened from it, since FT_Done_FreeType
// also destroys the faces still open. Copies are barred because two owners would release the same
// handle.
struct Library {
  FT_Library lib = nullptr;
  Library() {
    if (FT_Init_FreeType(&lib) != 0) fail(Error{"", "FreeType cannot start"});
  }
  ~Library() { FT_Done_FreeType(lib); }
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;
};

// Null until open_face fills it, so a failure before that releases nothing. Declare it after its
// Library: destruction runs in reverse, and the face must go first.
struct Face {
  FT_Face face = nullptr;
  ~Face() {
    if (face) FT_Done_Face(face);
  }
};

// Words the failure by the kind the first 512 bytes show, so a file of another kind is named as
// such. Shorter or empty input is fine, as substr stops at the end.
std::string not_a_font(std::string_view bytes) {
  const FileKind kind = file_kind(bytes.substr(0, 512));
  if (kind != FileKind::Unknown)
    return std::string("this is ") + file_kind_name(kind) + ", not a font";
  return "not a font FreeType reads (TrueType, OpenType, WOFF, WOFF2 or a collection of them)";
}

// Opens face `index` and makes sure it can be used here: scalable, with a Unicode cmap selected.
// FreeType reads from `bytes` without copying them, so they must stay in place as long as `out` is
// open.
void open_face(const Library& lib, std::string_view bytes, long index, Face& out) {
  const auto* data = reinterpret_cast<const FT_Byte*>(bytes.data());
  const auto size = static_cast<FT_Long>(bytes.size());
  Face probe;
  // Index -1 asks FreeType to recognise the file and count its faces without loading one. This
  // keeps "not a font" apart from "no such face".
  if (FT_New_Memory_Face(lib.lib, data, size, -1, &probe.face) != 0)
    fail(Error{"", not_a_font(bytes)});
  const FT_Long faces = probe.face->num_faces;
  // A negative index must not reach the second open, where FreeType would take it as another
  // probe. With 2 faces, index 2 gives "2 is out of range: the file holds 2 faces (0 to 1)".
  if (index < 0 || index >= faces)
    fail(Error{"",
               std::to_string(index) + " is out of range: the file holds " + std::to_string(faces) +
                   (faces == 1 ? " face (0)" : " faces (0 to ") +
                   (faces == 1 ? "" : std::to_string(faces - 1) + ")"),
               "face"});
  if (FT_New_Memory_Face(lib.lib, data, size, index, &out.face) != 0)
    fail(Error{"face " + std::to_string(index), "FreeType cannot read it"});
  if (!FT_IS_SCALABLE(out.face)) fail(Error{"", "the font has no outlines (only bitmaps)"});
  // FT_Get_Char_Index looks codes up in the selected charmap, so load_glyphs can pass Unicode
  // characters only after this succeeds.
  if (FT_Select_Charmap(out.face, FT_ENCODING_UNICODE) != 0)
    fail(Error{"", "the font has no Unicode cmap: no character can be found in it"});
}

// A line leaves both control points at their defaults, and a quadratic uses c1 alone.
PathSegment piece(PathSegment::Kind kind, PathPoint from, PathPoint to, PathPoint c1 = {},
                  PathPoint c2 = {}) {
  PathSegment s;
  s.kind = kind;
  s.from = from;
  s.to = to;
  s.c1 = c1;
  s.c2 = c2;
  return s;
}

PathPoint mid(PathPoint a, PathPoint b) {
  return {(a.x + b.x) / 2, (a.y + b.y) / 2};
}

// A run of outline points as segments, TrueType's and CFF's way: two quadratic control points in
// a row have an on-curve point between them, cubic control points come in pairs. The first point
// is on the curve; a closed contour ends at it again.
SourceSubpath segments_of(const OutlineContour& c, const std::string& where) {
  // The run must not be empty. The ends are not treated alike: p[0] is taken as on the curve
  // unchecked, while a run that stops on a control point fails.
  const std::vector<PathPoint>& p = c.points;
  const std::vector<PointKind>& kind = c.kinds;
  SourceSubpath sp{p[0], {}};
  PathPoint cur = p[0];
  const size_t n = p.size();
  for (size_t i = 1; i < n;) {
    if (kind[i] == PointKind::On) {
      sp.segments.push_back(piece(PathSegment::Kind::Line, cur, p[i]));
      cur = p[i++];
    } else if (kind[i] == PointKind::Quadratic) {
      // `q` is the control point still waiting for its end. On (0,0), controls (10,0) and (10,10),
      // on (0,10) gives two curves: (0,0) to the midpoint (10,5) by (10,0), then (10,5) to (0,10)
      // by (10,10).
      PathPoint q = p[i++];
      while (true) {
        if (i >= n) fail(Error{where, "it ends on a control point"});
        if (kind[i] == PointKind::On) {
          sp.segments.push_back(piece(PathSegment::Kind::Quadratic, cur, p[i], q));
          cur = p[i++];
          break;
        }
        if (kind[i] != PointKind::Quadratic)
          fail(Error{where, "a quadratic control point is followed by a cubic one"});
        const PathPoint m = mid(q, p[i]);
        sp.segments.push_back(piece(PathSegment::Kind::Quadratic, cur, m, q));
        cur = m;
        q = p[i++];
      }
    } else {
      // The length test comes first, so that kind[i + 1] and kind[i + 2] are read inside the run.
      if (n - i < 3 || kind[i + 1] != PointKind::Cubic || kind[i + 2] != PointKind::On)
        fail(Error{where, "a cubic control point is not one of a pair before a point"});
      sp.segments.push_back(piece(PathSegment::Kind::Cubic, cur, p[i + 2], p[i], p[i + 1]));
      cur = p[i + 2];
      i += 3;
    }
  }
  return sp;
}

// Copies the outline out of FreeType's glyph slot, which the next FT_Load_Glyph overwrites.
// Contours without points are dropped, so the numbers in messages count the ones that remain.
std::vector<OutlineContour> contours_of(const FT_Outline& o) {
  std::vector<OutlineContour> out;
  int first = 0;
  for (int c = 0; c < o.n_contours; ++c) {
    // FreeType gives each contour's last point, inclusive: ends 3 and 7 mean points 0 to 3 and 4
    // to 7.
    const int last = o.contours[c];
    OutlineContour oc;
    for (int k = first; k <= last && k < o.n_points; ++k) {
      oc.points.push_back({static_cast<double>(o.points[k].x), static_cast<double>(o.points[k].y)});
      const int tag = FT_CURVE_TAG(o.tags[k]);
      oc.kinds.push_back(tag == FT_CURVE_TAG_ON      ? PointKind::On
                         : tag == FT_CURVE_TAG_CUBIC ? PointKind::Cubic
                                                     : PointKind::Quadratic);
    }
    first = last + 1;
    if (!oc.points.empty()) out.push_back(std::move(oc));
  }
  return out;
}

// A closed contour as a subpath from its first point on the curve round to it again (from
// between its first two control points when it has none).
SourceSubpath closed_subpath(const OutlineContour& c, const std::string& where) {
  // The contour must have a point. Rotating it to start on the curve meets what segments_of
  // expects: control, on, control, on becomes on, control, on, control, and the first on again.
  const size_t n = c.points.size();
  size_t start = 0;
  while (start < n && c.kinds[start] != PointKind::On) ++start;
  OutlineContour r;
  if (start == n) {
    // With no point on the curve, the implied one between the last and the first control point
    // serves as the start, and the control points follow from index 0.
    r.points.push_back(mid(c.points[n - 1], c.points[0]));
    r.kinds.push_back(PointKind::On);
    start = 0;
  }
  for (size_t k = 0; k < n; ++k) {
    r.points.push_back(c.points[(start + k) % n]);
    r.kinds.push_back(c.kinds[(start + k) % n]);
  }
  // The repeated start closes the shape: it ends a last curve, or adds the line back from a last
  // point on the curve.
  r.points.push_back(r.points[0]);
  r.kinds.push_back(PointKind::On);
  return segments_of(r, where);
}

std::string contour_name(size_t k) {
  return "contour " + std::to_string(k + 1);
}

// The glyph's centre lines, or what stands in the way of them.
std::vector<SourceSubpath> centre_strokes(const std::vector<OutlineContour>& contours,
                                          double tolerance) {
  std::vector<Contour> outline;
  size_t points = 0;
  for (size_t k = 0; k < contours.size(); ++k) {
    const SourceSubpath sp = closed_subpath(contours[k], contour_name(k));
    // Counted before flattening, and summed over all contours, so that an overlong outline is
    // refused before its points are made.
    points += flattened_size(sp, tolerance);
    if (points > kMaxCentreLinePoints)
      fail(Error{"", "its outline is too long to follow (more than " +
                         std::to_string(kMaxCentreLinePoints) + " points)"});
    Subpath flat = flatten(sp, tolerance);
    flat.pop_back();  // the start again
    outline.push_back(std::move(flat));
  }
  const Result<CentreLines> lines = centre_lines(outline, tolerance / 16);
  // The place is left empty on purpose: otf_font reads an empty place as "this glyph has no centre
  // line", which may be skipped, and a named contour as broken data, which may not.
  if (!lines.ok()) fail(Error{"", lines.error().says});
  std::vector<SourceSubpath> out;
  for (const std::vector<PathPoint>& run : lines.value().runs) {
    SourceSubpath sp{run[0], {}};
    for (size_t k = 1; k < run.size(); ++k)
      sp.segments.push_back(piece(PathSegment::Kind::Line, run[k - 1], run[k]));
    out.push_back(std::move(sp));
  }
  return out;
}

std::vector<SourceSubpath> strokes_of(const std::vector<OutlineContour>& contours, OtfStrokes how,
                                      double tolerance) {
  // A blank glyph such as a space has no contours, and is no failure in any of the ways.
  if (contours.empty()) return {};
  if (how == OtfStrokes::CentreLine) return centre_strokes(contours, tolerance);
  std::vector<SourceSubpath> out;
  for (size_t k = 0; k < contours.size(); ++k) {
    if (how == OtfStrokes::Outline) {
      out.push_back(closed_subpath(contours[k], contour_name(k)));
      continue;
    }
    // The twins may differ by 1 font unit, whatever `tolerance` says, as in single_stroke, so both
    // judge a contour alike. The half returned is an open run, hence segments_of and not
    // closed_subpath.
    const OutlineContour stroke = retraced(contours[k], 1);
    if (stroke.points.empty()) fail(Error{contour_name(k), "it does not go back along itself"});
    out.push_back(segments_of(stroke, contour_name(k)));
  }
  return out;
}

// Characters that cannot be shown are written as hex of at least four digits: 0x7 would be U+0007.
std::string unicode_text(char32_t cp) {
  if (is_printable(cp)) return "unicode \"" + utf8_of(cp) + "\"";
  char buf[16];
  std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(cp));
  return buf;
}

// The glyph's index stands in when the font has no glyph names or gives an empty one, so a message
// can still point at the glyph.
std::string glyph_label(FT_Face face, FT_UInt gid, char32_t cp) {
  std::string name;
  if (FT_HAS_GLYPH_NAMES(face)) {
    char buf[64] = {};
    if (FT_Get_Glyph_Name(face, gid, buf, sizeof buf) == 0) name = valid_utf8(buf);
  }
  if (name.empty()) name = std::to_string(gid);
  return "glyph '" + name + "' (" + unicode_text(cp) + ")";
}

struct LoadedGlyph {
  SourceGlyph source;  // code, label, advance; subpaths filled by the way chosen
  std::vector<OutlineContour> contours;
};

// The glyphs of the chosen codes that the font's cmap maps, in code order.
std::vector<LoadedGlyph> load_glyphs(FT_Face face, const OtfImportOptions& o,
                                     std::vector<SkippedGlyph>& skipped) {
  std::vector<LoadedGlyph> out;
  for (int code = 0; code < 256; ++code) {
    if (!o.codes.test(static_cast<size_t>(code)) || !has_character(code, o.encoding)) continue;
    const char32_t cp = *code_to_char(code, o.encoding);
    const FT_UInt gid = FT_Get_Char_Index(face, cp);
    // Glyph index 0 means the cmap lacks the character. Printable ones are reported as skipped,
    // while the others are passed over silently.
    if (gid == 0) {
      if (is_printable(cp))
        skipped.push_back({glyph_name(cp) + " (" + unicode_text(cp) + ")", "not in the font"});
      continue;
    }
    LoadedGlyph g;
    g.source.code = code;
    g.source.label = glyph_label(face, gid, cp);
    // Unscaled loading keeps points and advance in font units, so the outline, the advance and
    // cap_height share one measure until fit_glyphs scales them.
    if (FT_Load_Glyph(face, gid, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0 ||
        face->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
      fail(Error{g.source.label, "FreeType cannot load its outline"});
    g.source.advance = static_cast<double>(face->glyph->metrics.horiAdvance);
    g.source.advance_text = "advance " + std::to_string(face->glyph->metrics.horiAdvance);
    g.contours = contours_of(face->glyph->outline);
    out.push_back(std::move(g));
  }
  return out;
}

// Whether every contour of every glyph retraces itself; `why` says of the first that does not.
bool single_stroke(const std::vector<LoadedGlyph>& glyphs, std::string& why) {
  // Blank glyphs neither help nor hinder, but a font of nothing else is not single-stroke. `why`
  // is written only when the answer is false.
  bool any = false;
  for (const LoadedGlyph& g : glyphs)
    for (size_t k = 0; k < g.contours.size(); ++k) {
      if (retraced(g.contours[k], 1).points.empty()) {
        why = g.source.label + ", " + contour_name(k) + " does not go back along itself";
        return false;
      }
      any = true;
    }
  if (!any) why = "no glyph has a contour";
  return any;
}

// The height scaled to the cap: the capitals' measured height, or without capitals the
// cap height OS/2 declares, the ascender, or the em.
double cap_height(FT_Face face, const std::vector<SourceGlyph>& glyphs) {
  // Each step is taken only when its value is above zero, with 1000 as the last resort, so callers
  // can divide by the result.
  const Heights h = source_heights(glyphs);
  if (h.cap && *h.cap > 0) return *h.cap;
  // sCapHeight exists from version 2 of the OS/2 table on, and the table itself may be absent,
  // which gives null.
  if (const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
      os2 && os2->version >= 2 && os2->sCapHeight > 0)
    return os2->sCapHeight;
  if (face->ascender > 0) return face->ascender;
  return face->units_per_EM > 0 ? face->units_per_EM : 1000;
}

// "Regular" is left out as it adds nothing: "Foo" with "Regular" stays "Foo", with "Bold" it is
// "Foo Bold". Either name may be null.
std::string style_words(FT_Face face) {
  std::string s = face->family_name ? valid_utf8(face->family_name) : "";
  if (face->style_name && std::string_view(face->style_name) != "Regular")
    s += std::string(s.empty() ? "" : " ") + valid_utf8(face->style_name);
  return s;
}

// The glyph with its strokes made one way, for the outlines that cannot fail but on broken
// control points.
SourceGlyph with_strokes(const LoadedGlyph& g, OtfStrokes how, double tolerance) {
  // Works on a copy, so the same loaded glyph can be stroked again another way.
  SourceGlyph out = g.source;
  auto strokes = caught([&] { return strokes_of(g.contours, how, tolerance); });
  if (!strokes) fail(Error{g.source.label + ", " + strokes.error().where, strokes.error().says});
  for (SourceSubpath& sp : strokes.value()) out.add(std::move(sp));
  return out;
}

OtfImport otf_font(std::string_view bytes, const OtfImportOptions& o) {
  Library lib;
  Face face;
  open_face(lib, bytes, o.face, face);
  OtfImport result;
  // Kept apart until the end, so that result.skipped lists glyphs without a centre line first,
  // then those missing from the font, then those that do not fit.
  std::vector<SkippedGlyph> missing;
  std::vector<LoadedGlyph> glyphs = load_glyphs(face.face, o, missing);
  if (glyphs.empty())
    fail(Error{"", std::string("the font's cmap maps none of the chosen codes' characters in ") +
                       encoding_name(o.encoding)});
  std::string why;
  result.single_stroke = single_stroke(glyphs, why);
  if (o.strokes == OtfStrokes::SingleStroke && !result.single_stroke)
    fail(Error{"", "not a single-stroke font: " + why + "; " + setting("strokes", "outline") +
                       " imports the outlines, " + setting("strokes", "centerline") +
                       " their centre lines"});
  if (result.single_stroke)
    result.notes.push_back("a single-stroke font: every contour goes back along itself" +
                           std::string(o.strokes == OtfStrokes::SingleStroke
                                           ? ", and becomes the stroke it traces"
                                           : ""));

  // The outlines' capitals give the flatness of the centre lines' outlines.
  std::vector<SourceGlyph> outlines;
  // Done for every way of stroking, since the tolerance needs the capitals' height before centre
  // lines can be made. Broken control points therefore stop the import here, whichever way was
  // chosen.
  for (const LoadedGlyph& g : glyphs) outlines.push_back(with_strokes(g, OtfStrokes::Outline, 0));
  // In font units: capitals 700 high and a cap of 20 give 0.1 * 700 / 20 = 3.5. With no cap given,
  // the largest one gives the finest step.
  const double tolerance =
      kFlatness * cap_height(face.face, outlines) / (o.cap > 0 ? o.cap : kMaxImportCap);
  std::vector<SourceGlyph> sources;
  if (o.strokes == OtfStrokes::Outline) sources = std::move(outlines);
  if (o.strokes == OtfStrokes::SingleStroke)
    for (const LoadedGlyph& g : glyphs) sources.push_back(with_strokes(g, o.strokes, tolerance));
  if (o.strokes == OtfStrokes::CentreLine)
    for (const LoadedGlyph& g : glyphs) {
      // Calls glyph_strokes and not with_strokes, because the error's place has to be seen to tell
      // a glyph that may be skipped from a broken contour.
      const auto strokes = glyph_strokes(g.contours, o.strokes, tolerance);
      if (strokes.ok()) {
        SourceGlyph source = g.source;
        for (const SourceSubpath& sp : strokes.value()) source.add(sp);
        sources.push_back(std::move(source));
        continue;
      }
      const Error& e = strokes.error();
      if (!e.where.empty()) fail(Error{g.source.label + ", " + e.where, e.says});
      if (!o.skip_unfit)
        fail(Error{g.source.label, "no centre line can be made: " + e.says + "; " +
                                       flag("skip_unfit") + " leaves it out"});
      result.skipped.push_back({g.source.label, "no centre line: " + e.says, true});
    }
  // Also catches the case where every glyph was skipped above, as none_of is true for an empty
  // list.
  if (std::none_of(sources.begin(), sources.end(), [](auto& g) { return g.draws; }))
    fail(Error{"", o.strokes == OtfStrokes::CentreLine ? "no glyph has a centre line"
                                                       : "no glyph draws anything"});
  // Measured again on the strokes about to be fitted, because centre lines can stand lower than
  // the outlines they came from. It must precede the move of `sources`.
  const double height = cap_height(face.face, sources);
  Result<FittedGlyphs> fitted = fit_glyphs(std::move(sources), height, o.cap, o.skip_unfit);
  if (!fitted.ok()) fail(fitted.error());
  result.cap = fitted.value().cap;
  // Grid units per font unit: a cap of 21 over a height of 700 gives 0.03.
  result.scale = result.cap / height;
  for (SkippedGlyph& s : missing) result.skipped.push_back(std::move(s));
  // The skipped list and the cap have to be taken from `fitted` before imported_font, which is
  // handed its contents by move.
  for (SkippedGlyph& s : fitted.value().skipped) result.skipped.push_back(std::move(s));
  const std::string family = style_words(face.face);
  const char* how = o.strokes == OtfStrokes::Outline      ? "outlines of"
                    : o.strokes == OtfStrokes::CentreLine ? "centre lines of"
                                                          : "";
  Result<fontfile::FontDef> def = imported_font(
      std::move(fitted.value()), family, import_text(how, family, o.source_name),
      import_text(std::string(how) + (*how ? " " : "") + "an outline font", "", o.source_name),
      o.encoding);
  if (!def.ok()) fail(def.error());
  result.font = std::move(def.value());
  return result;
}

// Compares each axis by itself, limits included: at tolerance 1, (10,10) and (11,9) are near.
bool near(PathPoint a, PathPoint b, double tolerance) {
  return std::abs(a.x - b.x) <= tolerance && std::abs(a.y - b.y) <= tolerance;
}

}  // namespace

// Returns the half of the contour from one turning point to the other, with its control points, or
// an empty contour when it does not retrace itself.
OutlineContour retraced(const OutlineContour& contour, double tolerance) {
  const std::vector<PathPoint>& c = contour.points;
  const std::vector<PointKind>& kind = contour.kinds;
  const size_t n = c.size();
  // The two ends occur once and the points between them twice, so a retraced contour has an even
  // count.
  if (n < 2 || n % 2 != 0 || n > kMaxRetracedPoints || kind.size() != n) return {};
  // The contour p0 .. pn .. p1 is symmetric about p0: point s + k is the twin of s - k.
  for (size_t s = 0; s < n; ++s) {
    // Both ends must be on the curve, because the half becomes a run for segments_of. For A B C B,
    // s = 0 pairs the two Bs and yields A B C. A contour of two on-curve points has nothing to
    // pair and passes as a line.
    if (kind[s] != PointKind::On || kind[(s + n / 2) % n] != PointKind::On) continue;
    bool twin = true;
    for (size_t k = 1; k < n / 2 && twin; ++k) {
      const size_t a = (s + k) % n, b = (s + n - k) % n;
      twin = kind[a] == kind[b] && near(c[a], c[b], tolerance);
    }
    if (!twin) continue;
    OutlineContour t;
    // The bound includes n / 2, the far turning point, so the half has n / 2 + 1 points.
    for (size_t k = 0; k <= n / 2; ++k) {
      t.points.push_back(c[(s + k) % n]);
      t.kinds.push_back(kind[(s + k) % n]);
    }
    return t;
  }
  return {};
}

Result<std::vector<SourceSubpath>> glyph_strokes(const std::vector<OutlineContour>& contours,
                                                 OtfStrokes how, double tolerance) {
  // Checked up front because the code below indexes kinds by the points' positions and reads a
  // contour's first point without asking.
  for (size_t k = 0; k < contours.size(); ++k)
    if (contours[k].kinds.size() != contours[k].points.size() || contours[k].points.empty())
      return Error{contour_name(k), "its points and their kinds do not pair up"};
  return caught([&] { return strokes_of(contours, how, tolerance); });
}

Result<OtfImport> import_otf(std::string_view bytes, const OtfImportOptions& options) {
  return caught([&] { return otf_font(bytes, options); });
}

}  // namespace formats
