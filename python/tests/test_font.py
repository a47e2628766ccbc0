"""The module against the command: the same bytes, texts, pictures and findings, and the
mapping of codes to glyphs."""

import collections.abc
import json
import pathlib
import re
import warnings

import pytest
import skrib
from conftest import SAMPLE, hershey_font


def test_loads_the_sample_as_a_mapping_of_codes(sans):
    assert len(sans) == 44 and sans.codes[:3] == [0x20, 0x21, 0x2C]
    assert list(sans) == list(sans.keys()) == sans.codes
    assert [g.code for g in sans.values()] == sans.codes
    assert [(c, g.code) for c, g in sans.items()] == [(c, c) for c in sans.codes]
    assert isinstance(sans, collections.abc.Mapping) and dict(sans)[0x41].width == 12
    assert sans.get("A").code == 0x41 and sans.get("a") is None and sans.get(0x61, 5) == 5
    a = sans["A"]
    assert (a.code, a.width, a.name) == (0x41, 12, "A")
    assert sans[0x41].strokes == a.strokes
    assert a.strokes == [(2, 0, 0), (3, 5, 14), (3, 10, 0), (2, 2, 5), (3, 8, 5), (0, 0, 0)]
    assert a.lines == [((0, 0), (5, 14), (10, 0)), ((2, 5), (8, 5))]
    # Built once, each caller's own list: a change to one reaches no other.
    assert sans["A"] is a
    a.lines.append("x"), a.strokes.clear()
    assert len(a.lines) == 2 and len(a.strokes) == 6
    assert sans[","].name == "comma" and sans[0x20].lines == []
    assert "A" in sans and 0x41 in sans and "a" not in sans
    assert 256 not in sans and -1 not in sans and "\u0100" not in sans


@pytest.mark.parametrize(
    "key, error",
    [("a", KeyError), (0x7F, KeyError), (300, KeyError), ("\u20ac", KeyError),
     ("AB", ValueError), ("", ValueError), (1.5, TypeError), (None, TypeError)],
)
def test_a_code_it_lacks_or_is_not_a_code(sans, key, error):
    with pytest.raises(error):
        sans[key]


def test_records_are_the_json_forms(sans):
    form = json.loads(sans.to_json())
    assert sans.header.to_dict() == form["header"]
    assert sans.prefix.to_dict() == form["prefix"]
    assert sans.text == form["text"]
    assert (sans.header.cap, sans.header.dec, sans.header.scan) == (14, -4, False)
    assert sans.prefix.name == "SANS" and sans.prefix.revision == "1.0"
    assert repr(sans.header).startswith("Header(signature='+', name='SANS', scan=False, cap=14")


def test_bytes_and_json_round_trip(sans):
    original = SAMPLE.read_bytes()
    assert sans.to_bytes() == original
    assert skrib.Font.from_bytes(original) == sans
    assert skrib.Font.from_bytes(bytearray(original)) == sans
    assert skrib.Font.from_json(sans.to_json()).to_bytes() == original
    hand = skrib.Font.from_json('{"glyphs": [{"code": "A", "width": 12, "strokes": "M0,0 L5,14"}]}')
    assert hand.codes == [0x41] and hand["A"].lines == [((0, 0), (5, 14))]


@pytest.mark.parametrize("name", ["futural", "timesr", "gothgbt"])
def test_hershey_import_is_the_commands(strokefont, name):
    jhf = hershey_font(name)
    status, out, _ = strokefont("import-hershey", jhf, "-o", "-")
    assert status == 0
    assert skrib.Font.import_hershey(jhf.read_text(), name=jhf.name).to_bytes() == out


def test_svg_export_and_import_are_the_commands(sans, strokefont, tmp_path):
    for units, encoding in ((None, "latin1"), (50, "latin1"), (None, "cp437")):
        args = ["export-svg", SAMPLE, "-o", "-", "--encoding", encoding]
        args += [] if units is None else ["--units", units]
        assert sans.export_svg(units, encoding=encoding) == strokefont(*args)[1].decode()
    svg = tmp_path / "sans.svg"
    svg.write_text(sans.export_svg())
    for cap, first in ((21, None), (14, "A")):
        args = ["import-svg", svg, "-o", "-", "--cap", cap] + (["--first", first] if first else [])
        got = skrib.Font.import_svg(svg.read_text(), cap, first=first, name="sans.svg")
        assert got.to_bytes() == strokefont(*args)[1]
    assert got.codes[0] == 0x41
    # Codes as the command's list, or one by one, and characters in the encoding asked.
    cp437 = tmp_path / "accent.svg"  # its A as an e acute: 0xe9 in Latin-1, 0x82 in cp437
    cp437.write_text(sans.export_svg().replace('unicode="A"', 'unicode="\u00e9"'))
    for options, args in (({"codes": "A-C,0x2c"}, ["--codes", "A-C,0x2c"]),
                          ({"codes": ["A", 0x42, "C", ","]}, ["--codes", "A-C,0x2c"]),
                          ({"last": "B"}, ["--last", "B"]),
                          ({"codes": "\u00e9,B", "encoding": "cp437"},
                           ["--codes", "\u00e9,B", "--encoding", "cp437"])):
        source = cp437 if options.get("encoding") else svg
        got = skrib.Font.import_svg(source.read_text(), name=source.name, **options)
        assert got.to_bytes() == strokefont("import-svg", source, "-o", "-", *args)[1], options
    assert got.codes == [0x42, 0x82]
    for options, message in (({"codes": "Z-A"}, r"^codes: the range Z \(0x5a\) to A \(0x41\)"),
                             ({"codes": [300]}, r"^codes: 300 is not a code \(0 to 255\)$"),
                             ({"codes": "A", "first": "A"}, r"^codes: a list of codes takes"),
                             ({"first": "\u20ac"}, r"^first: '\u20ac' has no code in latin1$"),
                             ({"first": "Z", "last": "A"}, r"^first: Z \(0x5a\) lies above")):
        with pytest.raises(ValueError, match=message):
            skrib.Font.import_svg(svg.read_text(), **options)


def test_export_otf_makes_the_commands_fonts(sans, strokefont, tmp_path, monkeypatch):
    monkeypatch.setenv("SOURCE_DATE_EPOCH", "1700000000")
    for fmt, args, kwargs in (
        ("ttf", [], {}),
        ("woff2", ["--weight", "2", "--family", "Plotter"], {"weight": 2, "family": "Plotter"}),
        ("ttf", ["--single-line", "--encoding", "cp437"], {"single_line": True, "encoding": "cp437"}),
    ):
        status, want, _ = strokefont("export-otf", SAMPLE, "-o", f"out.{fmt}", *args)
        assert status == 0
        # head's dates from SOURCE_DATE_EPOCH, as the command takes them, unless created says.
        got = sans.export_otf(fmt, **kwargs)
        assert got == (tmp_path / f"out.{fmt}").read_bytes(), (fmt, args)
        assert sans.export_otf(fmt, created=1700000000, **kwargs) == got
        assert sans.export_otf(fmt, created=1600000000, **kwargs) != got


@pytest.mark.parametrize(
    "kwargs, message",
    [
        ({"weight": 0}, "weight: 0.000000 lies outside 0.01..64"),
        ({"units_per_em": 8}, "units_per_em: 8 lies outside 16..16384"),
        ({"single_line": True, "weight": 2}, "weight: a single-line font has no pen"),
        ({"family": "F" * 30000}, "family: the names made of it"),
        ({"format": "otf"}, 'format: "otf" is not ttf or woff2'),
    ],
)
def test_export_otf_refuses_what_the_command_refuses(sans, kwargs, message):
    fmt = kwargs.pop("format", "ttf")
    with pytest.raises(ValueError, match=re.escape(message)):
        sans.export_otf(fmt, **kwargs)


DEJAVU = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"


def test_import_otf_makes_the_commands_fonts(sans, strokefont, tmp_path):
    single = sans.export_otf(single_line=True)
    (tmp_path / "single.ttf").write_bytes(single)
    dejavu = pathlib.Path(DEJAVU).read_bytes()
    for data, args, kwargs in (
        (single, ["single.ttf", "--cap", "14"], {"cap": 14}),
        (dejavu, [DEJAVU, "--outline", "--codes", "A-Z"], {"strokes": "outline", "codes": "A-Z"}),
        (dejavu, [DEJAVU, "--centerline", "--cap", "auto"], {"strokes": "centerline", "cap": "auto"}),
    ):
        status, _, err = strokefont("import-otf", *args, "-o", "out.skf")
        assert status == 0, err
        with warnings.catch_warnings():
            warnings.simplefilter("ignore")
            got = skrib.Font.import_otf(data, name=pathlib.Path(args[0]).name, **kwargs)
        assert got.to_bytes() == (tmp_path / "out.skf").read_bytes(), args
    # The single-line export comes back glyph for glyph, and is said to be one.
    with pytest.warns(skrib.FontWarning, match="a single-stroke font"):
        back = skrib.Font.import_otf(single, 14)
    assert [(g.code, g.width, g.lines) for g in back.values()] == [
        (g.code, g.width, g.lines) for g in sans.values()]


@pytest.mark.parametrize(
    "data, kwargs, message",
    [
        (b"\x89PNG\r\n\x1a\n" + bytes(64), {}, "this is a PNG picture, not a font"),
        (None, {}, 'not a single-stroke font: glyph \'exclam\' (unicode "!"), contour 1 does not '
                   'go back along itself; strokes="outline" imports the outlines'),
        (None, {"strokes": "dots"}, "strokes: 'dots' is not a way to make strokes"),
        (None, {"face": 2, "strokes": "outline"}, "face: 2 is out of range: the file holds 1 face"),
        (None, {"cap": 63, "strokes": "outline"}, "skip_unfit=True leaves out what does not fit"),
    ],
)
def test_import_otf_refuses_what_the_command_refuses(data, kwargs, message):
    data = pathlib.Path(DEJAVU).read_bytes() if data is None else data
    with pytest.raises(ValueError, match=re.escape(message)):
        skrib.Font.import_otf(data, **kwargs)


def test_check_gives_the_commands_diagnostics(strokefont, tmp_path):
    broken = tmp_path / "broken.skf"
    data = bytearray(SAMPLE.read_bytes()[:600])
    data[128 + 8] = 0xF0  # a cap line below the base line
    broken.write_bytes(bytes(data))
    font = skrib.Font.load(broken)
    status, out, _ = strokefont("check", "--json", broken)
    assert status == 2 and not font.within_limits
    want = json.loads(out)["diagnostics"]
    assert [f._asdict() for f in font.check()] == want
    assert {f.severity for f in font.check()} == {"error", "warning"}
    assert skrib.Font.load(SAMPLE).check() == []


def _comparable(picture):
    """A picture without what differs from one drawing to the next: cairo numbers an SVG's
    surfaces through the process, and dates a PDF."""
    picture = re.sub(rb'id="surface\d+"', b'id="surface"', picture)
    return re.sub(rb"/CreationDate \(.*?\)", b"", picture)


@pytest.mark.parametrize(
    "options, args",
    [({}, []),
     ({"size": 30, "guides": True}, ["--size", 30, "--guides"]),
     ({"format": "svg", "fg": "#c00", "bg": None}, ["--fg", "#c00", "--bg", "none"]),
     ({"format": "pdf", "weight": 2.5}, ["--weight", 2.5]),
     ({"encoding": "cp437", "size": 20}, ["--encoding", "cp437", "--size", 20]),
     ({"format": "svg", "width": 300, "align": "right", "letter_spacing": 4},
      ["--width", 300, "--align", "right", "--letter-spacing", 4]),
     ({"format": "svg", "align": "center", "letter_spacing": -2},
      ["--align", "center", "--letter-spacing", -2])],
)
def test_pictures_are_the_commands(sans, strokefont, tmp_path, options, args):
    out = tmp_path / ("out." + options.get("format", "png"))
    text = "SKRIB\\nSANS \u00c9\u2502"  # a character only cp437 has a code for
    assert strokefont("render", SAMPLE, text, "-o", out, *args)[0] == 0
    with pytest.warns(skrib.FontWarning, match="has no glyph for"):
        drawn = sans.render(text, **options)
    assert _comparable(drawn) == _comparable(out.read_bytes())
    picture_only = ("size", "guides", "width", "align", "letter_spacing")
    sheet_options = {k: v for k, v in options.items() if k not in picture_only}
    sheet_args = [a for a in args if a not in ("--size", 30, 20, "--guides")]
    for option in ("--width", "--align", "--letter-spacing"):
        if option in sheet_args:
            del sheet_args[sheet_args.index(option):sheet_args.index(option) + 2]
    assert strokefont("sheet", SAMPLE, "-o", out, *sheet_args)[0] == 0
    assert _comparable(sans.sheet(**sheet_options)) == _comparable(out.read_bytes())


def test_layout_sets_lines_by_the_widths(sans):
    a = sans["A"].lines
    one = sans.layout("AA")
    assert one == a + [tuple((x + 12, y) for x, y in line) for line in a]
    distance = 18 + 9  # the height from the descender to the cap line, and half of it
    for text in ("A\nA", "A\\nA"):
        assert sans.layout(text) == a + [tuple((x, y - distance) for x, y in line) for line in a]
    with pytest.warns(skrib.FontWarning, match=r"has no glyph for 'z' \(0x7a\); it draws nothing"):
        gap = sans.layout("zA")
    assert gap[0][0][0] > 0 and sans.layout("") == []


@pytest.mark.parametrize(
    "character, encoding, code",
    [("A", "latin1", 0x41), ("\u00e9", "latin1", 0xE9), ("\u20ac", "latin1", None),
     ("\u20ac", "cp1252", 0x80), ("\u00e9", "cp437", 0x82), ("\u2502", "cp437", 0xB3),
     ("\x01", "cp437", 0x01)],
)
def test_characters_and_codes_by_encoding(sans, character, encoding, code):
    assert skrib.code_of_char(character, encoding) == code
    if code is not None and code >= 0x20:
        assert skrib.char_of_code(code, encoding) == character


def test_encodings_map_the_text_of_layout(sans):
    two = skrib.Font.from_json(
        '{"glyphs": [{"code": "A", "width": 9, "strokes": ""},'
        ' {"code": "0x90", "width": 5, "strokes": "M0,0 L1,1"},'
        ' {"code": "0xc9", "width": 7, "strokes": "M0,0 L2,2"}]}')
    assert two.layout("\u00c9\u00c9", encoding="cp437") == [((0, 0), (1, 1)), ((5, 0), (6, 1))]
    assert two.layout("\u00c9\u00c9") == [((0, 0), (2, 2)), ((7, 0), (9, 2))]
    with pytest.warns(skrib.FontWarning, match="U\\+2502"):
        assert two.layout("\u2502", encoding="latin1") == []
    assert skrib.char_of_code(0x81, "cp1252") is None and skrib.char_of_code(256) is None
    with pytest.raises(ValueError, match='^encoding: "ebcdic" names no code page; the closest'):
        sans.layout("A", encoding="ebcdic")
    with pytest.raises(ValueError, match="UTF-8.*no code page of 256 codes"):
        sans.layout("A", encoding="utf-8")
    assert skrib.char_of_code(0xe1, "koi8-r") == "\u0410"
    assert skrib.code_of_char("\u011f", "ISO8859_9") == 0xf0
    with pytest.raises(ValueError, match="one character"):
        skrib.code_of_char("AB")


def test_glyph_draws_through_a_pen(sans):
    class Recorder:
        def __init__(self):
            self.calls = []

        def moveTo(self, pt):
            self.calls.append(("moveTo", pt))

        def lineTo(self, pt):
            self.calls.append(("lineTo", pt))

        def endPath(self):
            self.calls.append(("endPath",))

    pen = Recorder()
    sans["A"].draw(pen)
    assert pen.calls == [
        ("moveTo", (0, 0)), ("lineTo", (5, 14)), ("lineTo", (10, 0)), ("endPath",),
        ("moveTo", (2, 5)), ("lineTo", (8, 5)), ("endPath",),
    ]
    pen = Recorder()
    sans[0x20].draw(pen)
    assert pen.calls == []
    with pytest.raises(AttributeError):
        sans["A"].draw(object())


def test_glyph_draws_through_the_pens_of_fonttools(sans):
    pens = pytest.importorskip("fontTools.pens.recordingPen")
    bounds = pytest.importorskip("fontTools.pens.boundsPen")
    pen = pens.RecordingPen()
    sans["A"].draw(pen)
    assert pen.value == [
        ("moveTo", ((0, 0),)), ("lineTo", ((5, 14),)), ("lineTo", ((10, 0),)), ("endPath", ()),
        ("moveTo", ((2, 5),)), ("lineTo", ((8, 5),)), ("endPath", ()),
    ]
    box = bounds.ControlBoundsPen(None)
    sans["O"].draw(box)
    assert box.bounds == (0, 0, 10, 14)


def test_what_the_command_warns_of_comes_as_font_warnings(sans):
    with_control = json.loads(sans.to_json())
    with_control["glyphs"].insert(0, {"code": "0x01", "width": 4, "strokes": "M0,0 L1,1"})
    del with_control["layout"]
    font = skrib.Font.from_json(json.dumps(with_control))
    with pytest.warns(skrib.FontWarning, match="in an SVG font; left out: 0x01"):
        svg = font.export_svg()
    assert 'unicode="A"' in svg
    with pytest.warns(skrib.FontWarning, match=r"'\u0100' \(U\+0100\); drawn as an empty box"):
        sans.render("A\u0100")
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        sans.render("A")


@pytest.mark.parametrize(
    "format, options, args",
    [("svg", {}, []),
     ("gcode", {"height": "5mm", "at": (10, "1cm"), "feed": 2500, "pen_up": "M5",
                "pen_down": "M3 S1000"},
      ["--height", "5mm", "--at", "10,1cm", "--feed", 2500, "--pen-up", "M5", "--pen-down",
       "M3 S1000"]),
     ("hpgl", {"width": 40, "align": "right", "order": "nearest", "at": "3,4"},
      ["--width", 40, "--align", "right", "--order", "nearest", "--at", "3,4"]),
     ("gcode", {"circle": "40mm", "inside": True, "angle": 270, "machine": "grbl-laser"},
      ["--circle", "40mm", "--inside", "--angle", 270, "--machine", "grbl-laser"]),
     ("svg", {"mirror": True, "rotate": 15, "copies": (2, 1), "gap": "1cm"},
      ["--mirror", "--rotate", 15, "--copies", "2x1", "--gap", "1cm"]),
     ("dxf", {"dxf": "r12", "layer": "CUT", "at": (5, 5)},
      ["--dxf", "r12", "--layer", "CUT", "--at", "5,5"]),
     ("svg", {"page": "A5", "landscape": True, "margin": "1cm", "pen_width": 0.5,
              "letter_spacing": 1, "line_spacing": 2},
      ["--page", "A5", "--landscape", "--margin", "1cm", "--pen-width", 0.5,
       "--letter-spacing", 1, "--line-spacing", 2])],
)
def test_plot_is_the_commands(strokefont, format, options, args):
    text = "HELLO, WORLD\nSANS"
    status, out = strokefont("plot", SAMPLE, text, "-o", "-", "--format", format, *args)[:2]
    assert status == 0
    assert skrib.plot(SAMPLE, text, format, **options) == out
    assert skrib.plot(skrib.Font.load(SAMPLE), text, format, **options).count(b"\n") == out.count(b"\n")


def test_plot_along_a_path_is_the_commands(strokefont, tmp_path):
    svg = tmp_path / "wave.svg"
    svg.write_text('<svg xmlns="http://www.w3.org/2000/svg" width="160mm" viewBox="0 0 160 60">'
                   '<path d="M5 40 C 40 0, 80 80, 155 20"/></svg>')
    status, out = strokefont("plot", SAMPLE, "ON A WAVE", "-o", "-", "--format", "gcode",
                             "--along", svg)[:2]
    assert status == 0 and skrib.plot(SAMPLE, "ON A WAVE", "gcode", along=svg) == out
    with pytest.raises(ValueError, match=r"^along: the text, .* is longer than the path"):
        skrib.plot(SAMPLE, "ON A WAVE" * 20, along=svg)
    with pytest.raises(ValueError, match=r"^along: takes the place of circle; give one or the other$"):
        skrib.plot(SAMPLE, "ON A WAVE", along=svg, circle=80)


@pytest.mark.parametrize("options, said", [
    ({"layer": "CUT"}, "layer does not apply to SVG"),
    ({"angle": 30}, "angle applies only with circle"),
    ({"gap": 3}, "gap applies only with copies"),
])
def test_plot_names_an_argument_it_leaves_out(options, said):
    with pytest.warns(skrib.FontWarning, match="^" + said + "$"):
        skrib.plot(SAMPLE, "HI", **options)


def test_plot_runs_are_the_gcodes_pen_down_paths():
    runs = skrib.plot_runs(SAMPLE, "HI", height=7, at=(5, 6))
    gcode = skrib.plot(SAMPLE, "HI", "gcode", height=7, at=(5, 6)).decode().splitlines()
    drawn, down, at = [], False, None
    for line in gcode:
        words = line.split()
        if line.startswith(("G0 X", "G1 X")):
            at = (float(words[1][1:]), float(words[2][1:]))
            if line.startswith("G0"):
                drawn.append([at])
            else:
                drawn[-1].append(at)
    rounded = [[(round(x, 3), round(y, 3)) for x, y in run] for run in runs]
    assert rounded == drawn[:-1]  # the last G0 is the way home
    assert min(x for run in runs for x, _ in run) == 5 and min(y for run in runs for _, y in run) == 6


@pytest.mark.parametrize(
    "options, error, message",
    [({"height": 0}, ValueError, r"^height: 0 mm is not a positive length of at most 10 m$"),
     ({"height": "big"}, ValueError, r"^height: 'big' is not a length"),
     ({"at": (1e308, 0)}, ValueError, r"^at: 1e\+308 mm is not a length of at most 10 m$"),
     ({"page": (30, 30)}, ValueError, r"^page: the text, "),
     ({"order": "best"}, ValueError, r'^order: "best" is not optimized, nearest or as-drawn$'),
     ({"circle": "40mm", "angle": float("nan")}, ValueError, r"^angle: nan is not a finite number$"),
     ({"gap": float("inf")}, ValueError, r"^gap: inf is not a finite number$"),
     ({"height": [1]}, TypeError, r"^height is a number of mm or a str with a unit, not list$")],
)
def test_plot_errors_name_the_argument(options, error, message):
    with pytest.raises(error, match=message):
        skrib.plot(SAMPLE, "HELLO", **options)
    with pytest.raises(ValueError, match=r"^text: is empty"):
        skrib.plot(SAMPLE, "")
    with pytest.warns(skrib.FontWarning, match=r"has no glyph for 'z' \(0x7a\); it draws nothing"):
        skrib.plot(SAMPLE, "Az")


def test_layout_draws_what_the_font_lacks_from_fallback_fonts(sans):
    # A font of one small letter, twice the sample's size, its base line 2 up.
    small = skrib.Font.from_json(
        '{"header": {"cap": 28, "base": 2, "dec": -6},'
        ' "glyphs": [{"code": "a", "width": 20, "strokes": "M0,2 L10,30"}]}')
    with pytest.warns(skrib.FontWarning, match="'a'"):
        assert sans.layout("Aa")[2:] == []
    lines = sans.layout("Aa", fallback=[small])
    # Scaled by 14 / 26 to the sample's cap height, its base line on the sample's, after A's 12.
    assert lines[2] == ((12, 0), (17, 15))
    assert sans.layout("Aa", fallback=(f for f in [sans, small])) == lines
    # render and plot draw from the same fonts.
    assert sans.render("Aa", fallback=[small]) != sans.render("A")
    assert len(skrib.plot_runs(sans, "Aa", fallback=[small])) == len(skrib.plot_runs(sans, "A")) + 1
    with pytest.raises(TypeError, match="iterable of Font"):
        sans.layout("a", fallback=small)
    with pytest.raises(TypeError, match="Font objects, not int"):
        sans.layout("a", fallback=[1])


LFF = ("# Format: LibreCAD Font 1\n# Name: Cyr\n# LetterSpacing: 2\n\n"
       "[0041] A\n0,0;3,9;6,0\n\n[0416] \u0416\n0,0;6,9\n0,9;6,0\n\n"
       "[00c1] \u00c1\nC0041\n3,10;4,11\n\n7,7;8,8\n")


def test_cad_fonts_import_in_any_code_page():
    with pytest.warns(skrib.FontWarning, match="line 16: .* lies outside any glyph"):
        latin = skrib.Font.import_lff(LFF, 9)
    assert list(latin) == [0x20, 0x41, 0xc1]
    assert latin[0x41].width == 8 and list(latin[0xc1].lines[-1]) == [(3, 10), (4, 11)]
    with pytest.warns(skrib.FontWarning, match="lies outside any glyph"):
        cyr = skrib.Font.import_lff(LFF, 9, encoding="windows-1251", codes="A,\u0416")
    assert list(cyr) == [0x41, 0xc6]
    assert skrib.Font.import_cxf("[A] 1\nL 0,0,3,9\n\n", "auto", name="a.cxf")[0x41].lines
    with pytest.warns(skrib.FontWarning, match=r'^line 3: "0,x;1,1": vertex "0,x" does not parse'):
        assert len(skrib.Font.import_lff("[0041] A\n0,0;1,9\n0,x;1,1\n\n")[0x41].lines) == 1
    with pytest.raises(ValueError, match=r'^line 1: glyph header "\[00zz\] A" does not parse'):
        skrib.Font.import_lff("[00zz] A\n0,0;1,9\n\n")


def test_import_svg_takes_the_code_page_the_file_records():
    cyr = skrib.Font.from_json(json.dumps({"text": "Cyr\nEncoding: cp1251", "glyphs": [
        {"code": "A", "width": 9, "strokes": "M0,0 L4,21 L8,0"},
        {"code": "0xe9", "width": 9, "strokes": "M0,0 L0,14 L8,0 L8,14"}]}))
    svg = cyr.export_svg()
    with pytest.warns(skrib.FontWarning, match="records the font's Encoding: cp1251"):
        back = skrib.Font.import_svg(svg)
    assert back.codes == cyr.codes
    with pytest.warns(skrib.FontWarning, match='encoding="koi8-r" is used instead'):
        assert skrib.Font.import_svg(svg, encoding="koi8-r").codes == [0x41, 0xca]


def test_an_import_without_name_takes_the_files_own_name(sans):
    lff = "# Name: Cyr\n# Author: Me\n\n[0041] A\n0,0;3,9;6,0\n\n"
    svg = sans.export_svg()
    cases = (
        (lambda **n: skrib.Font.import_lff(lff, 9, **n), "LFF font Cyr", ", by Me"),
        (lambda **n: skrib.Font.import_cxf("# Name: Cyr\n\n[A] 1\nL 0,0,3,9\n\n", 9, **n),
         "CXF font Cyr", ""),
        (lambda **n: skrib.Font.import_svg(svg, **n), "SVG font SANS", ""),
    )
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        for make, kind, by in cases:
            alone, named = make(), make(name="f.x")
            assert alone.text.split("\n")[0] == kind + by
            assert named.text.split("\n")[0] == kind + " from f.x" + by
            assert alone.prefix.name == named.prefix.name != ""
    assert skrib.Font.import_hershey("    1  1RR\n").text == "Hershey glyphs"


def test_a_font_is_read_in_its_own_code_page_unless_told_otherwise(sans):
    with pytest.warns(skrib.FontWarning):
        cyr = skrib.Font.import_lff(LFF, 9, encoding="windows-1251", codes="A,\u0416")
    zhe = [tuple(line) for line in cyr[0xc6].lines]
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        assert cyr.layout("\u0416") == zhe
        assert 'unicode="\u0416"' in cyr.export_svg()
        assert cyr.render("\u0416") == cyr.render("\u0416", encoding="cp1251")
        assert skrib.plot(cyr, "\u0416") == skrib.plot(cyr, "\u0416", encoding="cp1251")
        # A fallback font too is read in its own.
        assert sans.layout("\u0416", fallback=[cyr]) != []
    said = r'^the font says Encoding: cp1251; encoding="latin1" is used instead$'
    for call in (lambda: cyr.layout("\u0416", encoding="latin1"),
                 lambda: skrib.plot(cyr, "A\u0416", encoding="latin1")):
        with pytest.warns(skrib.FontWarning) as caught:
            call()
        messages = [str(w.message) for w in caught]
        assert sum(bool(re.match(said, m)) for m in messages) == 1, messages
