// A glyph's drawn lines widened by a round pen into the closed outlines of an outline font.
//
// The pen's pieces are united, so the contours never overlap, and contours that enclose nothing
// are dropped. The work is done at a fine integer scale and rounded to font units once, at the
// end: every point lies within 1 font unit + 2 % of the pen's half-width of the true shape.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "fontfile/lines.h"
#include "formats/result.h"

namespace formats {

// A point in font units, Y upward.
struct PenPoint {
  double x = 0;
  double y = 0;
};
// One pen-down run; a run whose points are all equal is a dot.
using PenPath = std::vector<PenPoint>;

struct OutlinePoint {
  int32_t x = 0;
  int32_t y = 0;
  friend bool operator==(const OutlinePoint&, const OutlinePoint&) = default;
};
// A closed contour, its last point joined back to its first; at least three points, but two in a
// single-line glyph.
using Contour = std::vector<OutlinePoint>;

// A glyph's drawn lines in font units: every grid point times SCALE.
std::vector<PenPath> pen_paths(const std::vector<fontfile::Polyline>& lines, double scale);

// The shape a round pen of PEN_WIDTH font units draws along PATHS (round caps, round joins; a
// dot is a disc of that diameter), as contours oriented as TrueType wants: outer contours
// clockwise, holes counterclockwise. Empty when PATHS is empty or PEN_WIDTH is not positive.
std::vector<Contour> stroke_outline(const std::vector<PenPath>& paths, double pen_width);

// The same shape, the cells of a grid of grid_cell(PEN_WIDTH) font units whose centres lie in
// it, united: every corner lies within 0.71 cells of the true edge, inside the bound above, and
// the work grows with the rows each line crosses rather than with the pairs of lines that cross.
// Fails, saying why, when the lines cross more than kMostGridCrossings rows in all, or the outline
// has more than kMostGlyphPoints points. CELL, when given, is the grid's instead.
Result<std::vector<Contour>> grid_outline(const std::vector<PenPath>& paths, double pen_width,
                                          int32_t cell = 0);
int32_t grid_cell(double pen_width);
inline constexpr double kMostGridCrossings = 4e8;
// A glyph's point numbers are 16 bits, but readers take the last one as signed (fontTools reads
// a glyph of 32,768 points or more as a negative count of them): a glyph holds at most this many.
inline constexpr size_t kMostGlyphPoints = 0x7fff;

// The exact union's work grows with the pairs of pen pieces (a line, a dot) near enough to cross,
// and faster than the pieces themselves where many touch: beyond either bound, some tenths of a
// second of work, a glyph is outlined on the grid instead.
inline constexpr size_t kMostOverlappingPieces = 50000;
inline constexpr size_t kMostPiecesForTheExactUnion = 8000;
// Past the first bound the exact union is still made, where the grid's outline would not fit a
// TrueType glyph, up to this many pairs: some two seconds.
inline constexpr size_t kMostOverlappingPiecesAtAll = 1000000;

// The finest grid a font is outlined on: grid_cell(PEN_WIDTH), but never finer than a
// thousandth of the em, so that a glyph crosses no more rows at any em than at 1,000 units (the
// shape's error measured against the em, which is what a reader sees, stays as small).
int32_t finest_cell(double pen_width, int units_per_em);

// What the glyphs of one job (a glyph, or glyphs outlined one after another) may spend: the
// finest grid (0: grid_cell of the pen), and the work their exact unions may still do between
// them, counted in pairs of pieces near enough to cross, each piece counting as
// kExactWorkOfAPiece pairs besides (a union of thousands of pieces apart costs about as much as
// one of thousands of crossings). Each union takes its work from here, so that a font of many
// costly glyphs stays bounded as a whole.
inline constexpr size_t kExactWorkOfAPiece = 16;
// As much as one glyph may take, and the least a job is given: enough for a glyph within the
// first bounds, so that such a glyph is always made exactly.
inline constexpr size_t kMostExactWork =
    kMostOverlappingPiecesAtAll + kExactWorkOfAPiece * kMostPiecesForTheExactUnion;
inline constexpr size_t kLeastExactWork =
    kMostOverlappingPieces + kExactWorkOfAPiece * kMostPiecesForTheExactUnion;
struct OutlineBounds {
  int32_t cell = 0;
  size_t exact_work = kMostExactWork;
};

struct PenOutline {
  std::vector<Contour> contours;
  int32_t grid = 0;  // 0: the exact union; else the cell of the grid it was outlined on instead
};

// stroke_outline, or grid_outline when the exact union would cost more than the bound above
// (and stroke_outline after all where the grid's outline has too many points for a glyph and
// the exact union costs no more than the second bound; else the grid's cell doubled until the
// outline fits, as long as a cell is no wider than the pen, and the grid farther from the shape).
// BOUNDS, when given, is the job's and is spent.
Result<PenOutline> bounded_stroke_outline(const std::vector<PenPath>& paths, double pen_width,
                                          OutlineBounds& bounds);
inline Result<PenOutline> bounded_stroke_outline(const std::vector<PenPath>& paths,
                                                 double pen_width) {
  OutlineBounds bounds;
  return bounded_stroke_outline(paths, pen_width, bounds);
}

// Glyphs outlined one after another, each sharing most of its lines with the one before, as
// the codes that enter one long definition at different places do (each is the next one's lines
// and a few more). Each is outlined as bounded_stroke_outline would, but where that takes the
// grid, the cells of the lines both share stay counted from the glyph before: only the lines
// that differ are counted in or out, so that a costly definition is crossed row by row once.
// LO..HI (font units) holds every point of every glyph on both axes; BOUNDS are the job's, spent
// by its glyphs in turn.
class GridSequence {
 public:
  GridSequence(double pen_width, double lo, double hi, OutlineBounds bounds = {});
  ~GridSequence();
  GridSequence(const GridSequence&) = delete;
  GridSequence& operator=(const GridSequence&) = delete;
  Result<PenOutline> next(const std::vector<PenPath>& paths);
  // The cells its grid counts, four bytes each (none past kMostSequenceCells).
  static double cells(double pen_width, double lo, double hi, int32_t cell = 0);

 private:
  struct Canvas;
  bool counted(const std::vector<PenPath>& paths);
  double pen_width_, lo_, hi_;
  OutlineBounds bounds_;
  // The finest grid first (none when it would take too much memory), then each coarser one
  // that a glyph has needed, every one counting the same pieces.
  std::vector<std::unique_ptr<Canvas>> canvases_;
};
inline constexpr double kMostSequenceCells = 3.2e7;  // 128 MB of counts

// The single-line form of PATHS: each run one contour that goes out along its points and comes
// back the same way (p0 … pn … p1), on the curve, so that it encloses nothing and a machine that
// follows contours draws the line itself; a dot is two points one font unit apart. Points are
// rounded to font units as the outlines are, and a point repeated in a row counts once.
std::vector<Contour> retraced_outline(const std::vector<PenPath>& paths);

}  // namespace formats
