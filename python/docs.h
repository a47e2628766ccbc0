// The module's docstrings, as help() shows them under the signatures pybind11 writes.
#pragma once

namespace skrib_python::docs {

inline constexpr const char* kModule =
    R"(Stroked vector font files (.skf): read, convert, check and draw them.

A font holds up to 256 characters, each a run of pen strokes ("move to", "line to") on a
small signed grid (-64..63), Y upward from the character's origin. This module is the
library the strokefont command is built on, for the system interpreter /usr/bin/python3:

    >>> import skrib
    >>> font = skrib.Font.load("/usr/share/skrib/sans.skf")
    >>> font["A"].lines
    [((0, 0), (5, 14), (10, 0)), ((2, 5), (8, 5))]
    >>> png = font.render("HELLO", size=48)

Bad data raises ValueError with strokefont's message and its place; a file that cannot be
read or written raises OSError with its errno and file name. What strokefont says as a
warning and still does comes as a FontWarning.)";

inline constexpr const char* kFontWarning =
    "What strokefont says as a warning and still does: a character left out or drawn as a\n"
    "box, a code an SVG font has no character for, a glyph an import passed over.";

inline constexpr const char* kFinding =
    R"(One finding of Font.check(), as strokefont check --json gives it.

position   the file position it is about (int)
severity   "error" (the font breaks a limit of the format) or "warning" (legal but suspicious)
text       what is wrong, in strokefont's words)";

inline constexpr const char* kCodeOfChar =
    R"(The code a character (a one-character str) has in an encoding: "latin1" (code N is
U+00NN), "cp1252" or "cp437"; None when the encoding has none. Control characters are the
codes of the same number in every encoding.)";

inline constexpr const char* kCharOfCode =
    R"(The character (a one-character str) a code stands for in an encoding: "latin1",
"cp1252" or "cp437"; None where the encoding has none (the holes of cp1252, code 0 of
cp437) and for a number outside 0 to 255.)";

inline constexpr const char* kPrefix = "The prefix record's fields, as the JSON form writes them.";
inline constexpr const char* kHeader = "The header record's fields, as the JSON form writes them.";
inline constexpr const char* kToDict = "The fields as a new dict, in the JSON form's order.";

inline constexpr const char* kGlyph = R"(One defined code of a font: its width and its strokes.

Coordinates are grid units from the character's origin, X to the right, Y upward. The pen
starts at the origin; "move to" moves it, "line to" draws a line from it, "do scan" neither
draws nor moves; the end word ends the definition. The pen then advances by the width.)";

inline constexpr const char* kStrokes =
    R"(The definition as a list of (opcode, x, y), one a word, the end word last when it has
one. Opcodes: END 0, DO_SCAN 1, MOVE_TO 2, LINE_TO 3. Built once a glyph; each call gives a
new list.)";

inline constexpr const char* kLines =
    R"(The drawn lines as a list of polylines, each a tuple of (x, y): every pen-down run, at
least two points (two equal points: a dot). Built once a glyph; each call gives a new list.)";

inline constexpr const char* kDraw =
    R"(Draws the glyph through a pen in the manner of fontTools: for each line,
pen.moveTo((x, y)), then pen.lineTo((x, y)) for each next point, then pen.endPath(), the
line being open. Grid units, Y upward.)";

inline constexpr const char* kFont = R"(A font: its file's bytes as loaded, read only.

Make one with Font.load, Font.from_bytes, Font.from_json, Font.import_hershey or
Font.import_svg. A font outside the format's limits still loads, as far as it can be read;
within_limits and check() say where it breaks them.

A font is a mapping of codes (0 to 255) to glyphs:

    len(font)              the number of defined codes
    font[65], font["A"]    the Glyph of a code (KeyError when it is not defined)
    "A" in font            whether the code is defined
    for glyph in font      every Glyph, in code order

A code is an int or a one-character str, the character of the same number (U+0000 to
U+00FF, Latin-1); skrib.code_of_char(c, encoding) gives the code of a character in another
encoding.)";

inline constexpr const char* kInit =
    "Fonts are made by Font.load, Font.from_bytes, Font.from_json, Font.import_hershey and\n"
    "Font.import_svg.";

inline constexpr const char* kLoad =
    R"(Reads a font file (.skf); path is a str, bytes or an os.PathLike. Raises OSError (with
errno and filename) when the file cannot be read, and ValueError when it is plainly another
kind of file (a PNG picture, a JSON form, an SVG font: the message names the function that
reads it) or when the path holds a NUL.)";

inline constexpr const char* kFromBytes =
    R"(A font from a file's bytes: bytes, bytearray, memoryview or another object with the
buffer protocol.)";

inline constexpr const char* kFromJson =
    R"(Compiles the JSON form, as strokefont compile does: an unedited export gives back the
same bytes. Raises ValueError naming the place: "glyphs[3].strokes: ...",
"line 3, column 7: ...".)";

inline constexpr const char* kImportHershey =
    R"(A font from Hershey glyph data (the text of a .jhf file), as strokefont import-hershey
makes it: glyph k becomes code 0x20 + k. name is the file's name, for the prefix text and
the font's names. Raises ValueError naming the line.)";

inline constexpr const char* kImportSvg =
    R"(A font from a single-line SVG font (its text), as strokefont import-svg makes it: the
capitals' measured height becomes cap grid units (1 to 63, or "auto": the largest at which
every glyph fits; without cap, 21, and a file strokefont wrote keeps the grid it was drawn on
and the heights it declares, so that a font comes back glyph for glyph); first and last (codes, default 0 and 255) bound what is imported, or codes
chooses it: a str of codes and ranges as the command's --codes takes them ("0x20-0x7e,0xe9",
"A-Z,a-z"), or an iterable of codes; each code an int or a character, whose code is the one
encoding ("latin1", "cp1252", "cp437", ...; None: the one a file strokefont wrote records,
else latin1, said in a FontWarning) gives it, as a glyph's unicode is; name is the
file's name, for the prefix text ("" names the font by its own family alone). With skip_unfit, a glyph that does not fit the grid is
left out rather than failing the import. A glyph passed over is named in a FontWarning.
Raises ValueError.)";

inline constexpr const char* kImportOtf =
    R"(A font from a TrueType or OpenType font (its bytes: TrueType or CFF outlines, a collection,
WOFF or WOFF2), as strokefont import-otf makes it. strokes says how: "single" for a
single-stroke font, whose every contour goes out along a line and back and becomes the stroke
it traces; "outline", each contour a closed run; "centerline", each glyph's centre lines. face
picks the face of a collection; cap, first, last, codes, encoding (default latin1), name and
skip_unfit are as for import_svg (skip_unfit also leaves out a glyph whose centre lines cannot be made). What the
font was taken for and each glyph passed over are said in a FontWarning. Raises ValueError.)";

inline constexpr const char* kImportLff =
    R"(A font from one of LibreCAD's stroke fonts (the text of a .lff file), as strokefont
import-lff makes it: the 256 characters of encoding (any single-byte code page: "latin1",
"cp1251", "iso-8859-7", ...) are taken from the file, composites resolved and arcs set on the
grid; the font's prefix text names the encoding. cap, first, last, codes, name and skip_unfit
as for import_svg. Lines read past, glyphs left out and the code page's characters the file
lacks are said in FontWarnings. Raises ValueError naming the line or the glyph.)";

inline constexpr const char* kImportCxf =
    R"(A font from one of QCAD's stroke fonts (the text of a .cxf file), as strokefont
import-cxf makes it; the arguments and warnings as for import_lff.)";

inline constexpr const char* kToBytes = "The font file's bytes.";

inline constexpr const char* kSave =
    R"(Writes the font's bytes to path as the strokefont command saves a file. They go to a
new file beside it, flushed to the disk and renamed over it only when complete: a failure
leaves no file and changes none. An existing file keeps its mode (and owner, where allowed);
a symbolic link is followed; a device or a pipe is written in place (a pipe that no process
reads raises rather than waits); a file with other hard links is overwritten in place, so
that all its names keep the new bytes; a directory is refused. Raises OSError (with errno
and filename).)";

inline constexpr const char* kToJson =
    "The JSON form strokefont export writes (str): it compiles back to the same bytes.";

inline constexpr const char* kExportSvg =
    R"(The font as an SVG font (str), as strokefont export-svg writes it: one <glyph> a code,
its strokes as open polylines, units font units a grid unit (1 to 10000; None: 1000 over
the distance from the descender line to the cap line), each glyph the character its code
has in the encoding (any code page the command takes: "latin1", "cp1252", "koi8-r", ...; None:
the font's own, as its Encoding line names it, else "latin1"). Codes without a character (in
Latin-1, below 0x20 and 0x7f) are left out and named in a FontWarning.)";

inline constexpr const char* kExportOtf =
    R"(The font as an installable outline font (bytes), as strokefont export-otf writes it:
TrueType for format "ttf", the same compressed for "woff2". Each glyph's lines are widened by a
round pen weight grid units wide (None: 1; 0.01 to 64), a grid unit units_per_em (16 to 16384)
over the distance from the descender line to the cap line. With single_line=True each run of
strokes is instead a contour that goes out along the line and back, for cutting, engraving and
plotting programs, and the style is "Single Line" unless style says otherwise. family "" is the
font's own name; created is head's date in seconds since 1970 (None: SOURCE_DATE_EPOCH when set, as for the command, else now). encoding (None: the
font's own) is as export_svg's. Codes without a character in the encoding are left out and named in a FontWarning; a font that cannot be made
raises ValueError.)";

inline constexpr const char* kPrefixField = "The prefix record's fields (Prefix).";
inline constexpr const char* kHeaderField = "The header record's fields (Header).";
inline constexpr const char* kText =
    "The prefix text, each byte as the character of the same number (str).";
inline constexpr const char* kCodes = "The defined codes, ascending (list of int).";
inline constexpr const char* kWithinLimits =
    "Whether the file lies within the format's limits (bool); check() says where not.";

inline constexpr const char* kCheck =
    R"(What strokefont check --json finds, as a list of Finding: the limits the font breaks
(severity "error") and what is legal but suspicious ("warning"), ordered by position.)";

inline constexpr const char* kLayout =
    R"(Sets text as render does and gives its strokes as polylines in grid units, each a list
of (x, y): each glyph's lines moved to its place, the first line's base line at Y 0, Y
upward, the pen advancing by each glyph's width. A line end, or the two characters "\n",
starts a new line, one line distance lower (1.5 times the height from the descender line to
the cap line). Each character is the code the encoding gives it (None: the font's own, as its
Encoding line names it, else "latin1", where U+0000 to U+00FF are the codes of the same number;
an encoding given that differs from the font's is said in a FontWarning); one without a code,
or whose code the
font lacks, gives no lines, takes the width of render's empty box, and is named in a
FontWarning. fallback (an iterable of Font) gives the fonts such a character is drawn from
instead, the first that can, each in the code page it names, scaled to this font's cap height
and standing on its base line.)";

inline constexpr const char* kRender =
    R"(The picture strokefont render draws, as bytes: text set by the font's widths, as
layout() sets it.

size     pixels (points for SVG and PDF) from the descender line to the cap line, 1 to 4096
format   "png", "svg" or "pdf"
guides   draw the base, cap and descender lines and the advance boxes
weight   the line width in grid units, 0.01 to 64
fg, bg   colours: "#rrggbb", "#rgb", "#rrggbbaa" or a name (black, white, gray, red, ...);
         bg None (or "none") for a transparent background
encoding how characters become codes: "latin1", "cp1252", "koi8-r", ...; None: the font's own
width    wrap lines at spaces to this width, in the units of size (0: no wrapping)
align    "left", "center" or "right": each line within width, or within the widest line
letter_spacing  added to every advance, in the units of size
fallback the fonts (an iterable of Font) a character the font lacks is drawn from, as layout's

A character the font lacks is drawn as an empty box and named in a FontWarning. Raises
ValueError for a bad option (a letter spacing that makes an advance negative among them), an
empty text, or a picture too large for its format.)";

inline constexpr const char* kPlot =
    R"(The machine file strokefont plot writes, as bytes: the text set for a pen plotter, laser
or engraver, in millimetres, ordered to cut the pen-up travel, by the same job as the command.

font     a Font, or the path of a font file
format   "svg", "gcode", "hpgl" or "dxf"
A length is a number of millimetres or a str with a unit ("5mm", "0.5in", "12pt"):
height   the cap height, base line to cap line (default 10)
width    wrap lines at spaces to this width (default None: no wrapping)
align    "left", "center" or "right", within width or the widest line
letter_spacing  added to every advance; line_spacing: base line to base line in
         descender-to-cap heights (default 1.5)
order    "optimized", "nearest" or "as-drawn"
at       where the ink's lower-left corner goes on the machine: (x, y) or "X,Y"
machine  the controller: "grbl-pen" (the default for G-code), "grbl-servo", "grbl-laser",
         "marlin-servo", "marlin-laser", "hpgl-pen"; pen_up, pen_down, dwell, power, feed,
         travel_feed, preamble, postamble and inch override its parts; the commands' lengths
         and feeds are mm, and converted with the rest under inch
page, landscape, margin, pen_width  the SVG's page ("A4", "WxH" with a unit or (w, h)), its
         turn, the margin and the line width
encoding how characters become codes; None: the font's own, as layout's
dxf, layer  the DXF's version ("2000" or "r12") and layer name
along    the path of an SVG file whose first <path> the text is set along
circle, angle, inside  the text on a circle of this radius, centred on the angle (90: the
         top), read from the centre when inside; mirror, rotate (degrees), copies ((columns,
         rows)) and gap shape the drawing as the command's options do
fallback the fonts (an iterable of Font) a character the font lacks is drawn from, as layout's

A character the font lacks draws nothing and is named in a FontWarning, as is an argument the
form does not take (page for G-code, at for SVG, layer but for DXF) or one that goes only with
another not given (angle without circle, gap without copies). Raises ValueError naming the
argument at fault.)";

inline constexpr const char* kPlotRuns =
    R"(The pen-down runs plot draws, in the order it draws them: a list of runs, each a list of
(x, y) in millimetres on the machine (Y upward, at added). Takes plot's layout and order
arguments.)";

inline constexpr const char* kSheet =
    R"(The specimen sheet strokefont sheet draws, as bytes: every defined code in a grid of
cells, 16 a row, with its code, the base, cap and descender lines, origin and advance, under
a title with the font's names, range and heights, each cell's label showing the code's
character in the encoding. The options are render()'s.)";

inline constexpr const char* kGetItem =
    "The Glyph of a code (int or one-character str); KeyError when the font does not define it.";
inline constexpr const char* kContains = "Whether the font defines a code.";
inline constexpr const char* kIter = "Every defined code, ascending, as a mapping's keys.";
inline constexpr const char* kKeys = "The defined codes, a view as a mapping gives.";
inline constexpr const char* kValues = "The glyphs in code order, a view as a mapping gives.";
inline constexpr const char* kItems =
    "(code, Glyph) pairs in code order, a view as a mapping gives.";
inline constexpr const char* kGet =
    "The Glyph of a code, or default when the font does not define it.";
inline constexpr const char* kLen = "The number of defined codes.";
inline constexpr const char* kEq = "Whether two fonts have the same bytes.";

}  // namespace skrib_python::docs
