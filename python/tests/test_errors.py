"""Bad data raises ValueError with the command's message; files raise OSError with errno and
name; and nothing is ever half-written."""

import errno
import os
import re
import stat

import pytest
import skrib
from conftest import SAMPLE


@pytest.mark.parametrize(
    "make, message",
    [(lambda: skrib.Font.from_json("{"), r"^line 1, column 2: "),
     (lambda: skrib.Font.from_json('{"glyphs": [{"code": "A", "strokes": "M0,0 L99,0"}]}'),
      r"^glyphs\[0\]\.strokes: "),
     (lambda: skrib.Font.from_json('{"glyphs": [], "colour": 1}'), "colour"),
     (lambda: skrib.Font.import_hershey("not hershey data\n"), r"line 1"),
     (lambda: skrib.Font.import_svg("<svg/>"), r"^no <font> element: not an SVG font$"),
     (lambda: skrib.Font.import_svg("<svg", 21), r"^line 1: Error parsing start element tag$"),
     (lambda: skrib.Font.import_svg("<svg/>", 0), r"^cap: '0' is not a cap height: give 1 to 63 or auto$"),
     (lambda: skrib.Font.import_svg("<svg/>", first="AB"), "one-character"),
     (lambda: skrib.Font.import_svg("<svg/>", last=999), r"^last: 999 is not a code")],
)
def test_bad_data_raises_value_error_with_its_place(make, message):
    with pytest.raises(ValueError, match=message):
        make()


@pytest.mark.parametrize(
    "call, message",
    [(lambda f: f.render("A", size=0), r"^size: 0 is outside 1\.\.4096$"),
     (lambda f: f.render("A", size=5000), r"^size: 5000 is outside 1\.\.4096$"),
     (lambda f: f.render("A", weight=0), r"^weight: 0 is outside 0\.01\.\.64$"),
     (lambda f: f.render("A", letter_spacing=float("nan")), r"^letter_spacing: nan is not a finite number$"),
     (lambda f: f.render(""), r"^text: is empty; there is nothing to draw$"),
     (lambda f: f.render("AB CD", letter_spacing=-60), r"^letter_spacing: -60 makes an advance negative "),
     (lambda f: f.render("A", format="gif"), r'^format: "gif" is not png, svg or pdf$'),
     (lambda f: f.render("A", width=-1), r"^width: -1 is outside 0\.\.1000000$"),
     (lambda f: f.render("A", letter_spacing=1e5), r"^letter_spacing: 100000 is outside "),
     (lambda f: f.render("A", align="full"), r'^align: "full" is not left, center, right or justify$'),
     (lambda f: f.render("A", align="justify"), r"^align: justify stretches wrapped lines to the width: give a width$"),
     (lambda f: f.render("A", fg="nope"), r'^fg: "nope" is not a colour'),
     (lambda f: f.sheet(bg="#12"), r'^bg: "#12" is not a colour \(#rrggbb, #rgb, #rrggbbaa, none or a name: black, .*, white\)$'),
     (lambda f: f.render("W" * 200, size=4000),
      r"^size: the picture would be \d+ x \d+ pixels, too large for a PNG; a smaller one fits$"),
     (lambda f: f.export_svg(0), r"^units: 0 is outside 1\.\.10000$")],
)
def test_bad_options_raise_value_error(sans, call, message):
    with pytest.raises(ValueError, match=message):
        call(sans)


def test_files_that_cannot_be_read_raise_os_error(tmp_path):
    with pytest.raises(FileNotFoundError) as e:
        skrib.Font.load(tmp_path / "none.skf")
    assert e.value.errno == errno.ENOENT and e.value.filename == str(tmp_path / "none.skf")
    with pytest.raises(IsADirectoryError):
        skrib.Font.load(tmp_path)


def test_save_writes_the_bytes_and_keeps_a_files_mode(sans, tmp_path):
    out = tmp_path / "out.skf"
    sans.save(out)
    assert out.read_bytes() == SAMPLE.read_bytes()
    assert stat.S_IMODE(out.stat().st_mode) == 0o666 & ~_umask()
    out.chmod(0o640)
    skrib.Font.from_json('{"glyphs": [{"code": "A", "strokes": "M0,0"}]}').save(str(out))
    assert out.read_bytes() != SAMPLE.read_bytes() and stat.S_IMODE(out.stat().st_mode) == 0o640
    link = tmp_path / "link.skf"
    link.symlink_to(out)
    sans.save(link)
    assert link.is_symlink() and out.read_bytes() == SAMPLE.read_bytes()
    assert sorted(p.name for p in tmp_path.iterdir()) == ["link.skf", "out.skf"]


def test_save_follows_the_commands_policy_for_what_is_not_a_regular_file(sans, tmp_path):
    # The same save as every subcommand's: a folder is refused, a pipe or a device is written in
    # place (a pipe that nobody reads is an error, not a wait), a file with two names stays one.
    folder = tmp_path / "folder"
    folder.mkdir()
    fifo = tmp_path / "fifo"
    os.mkfifo(fifo)
    with pytest.raises(IsADirectoryError) as e:
        sans.save(folder)
    assert e.value.filename == str(folder)
    with pytest.raises(OSError, match="a pipe that no process reads") as e:
        sans.save(fifo)
    assert e.value.errno == errno.ENXIO and stat.S_ISFIFO(fifo.lstat().st_mode)
    with pytest.raises(FileNotFoundError, match="the folder .*missing does not exist"):
        sans.save(tmp_path / "missing" / "out.skf")
    assert folder.is_dir() and not any(folder.iterdir())
    assert sorted(p.name for p in tmp_path.iterdir()) == ["fifo", "folder"]
    sans.save("/dev/null")
    one = tmp_path / "one.skf"
    one.write_bytes(b"old")
    os.link(one, tmp_path / "two.skf")
    sans.save(one)
    assert (tmp_path / "two.skf").read_bytes() == SAMPLE.read_bytes() == one.read_bytes()
    assert one.stat().st_nlink == 2


def _umask():
    mask = os.umask(0)
    os.umask(mask)
    return mask


TALL_W = """<svg xmlns="http://www.w3.org/2000/svg"><defs><font horiz-adv-x="500">
<font-face units-per-em="1000" cap-height="700"/>
<glyph unicode="A" d="M 0 0 L 250 700 L 500 0"/>
<glyph unicode="W" horiz-adv-x="2500" d="M 0 700 L 2500 700"/>
</font></defs></svg>"""


def test_an_unfit_glyph_is_said_in_the_functions_own_terms():
    with pytest.raises(ValueError) as e:
        skrib.Font.import_svg(TALL_W)
    said = str(e.value)
    assert "'W'" in said or '"W"' in said
    assert said.endswith("lies outside -64..63 at cap=21; the largest cap that fits is 17, "
                         "or skip_unfit=True leaves out what does not fit"), said
    with pytest.warns(skrib.FontWarning, match="W"):
        font = skrib.Font.import_svg(TALL_W, skip_unfit=True)
    assert font.codes == [ord("A")]
    fitted = skrib.Font.import_svg(TALL_W, cap="auto")
    assert fitted.codes == [ord("A"), ord("W")]
    assert fitted.header.cap < 21
    with pytest.raises(ValueError, match=r"^cap: 'big' is not a cap height: give 1 to 63 or auto$"):
        skrib.Font.import_svg(TALL_W, cap="big")
    with pytest.raises(TypeError, match=r'^cap is an int or "auto", not float$'):
        skrib.Font.import_svg(TALL_W, cap=2.5)


def test_a_path_with_a_nul_is_refused_as_open_refuses_it(sans, tmp_path):
    notes = tmp_path / "notes"
    notes.write_bytes(b"my notes\n")
    for call in (lambda p: sans.save(p), skrib.Font.load):
        for path in (str(notes) + "\0.skf", bytes(notes) + b"\0.skf"):
            with pytest.raises(ValueError, match="^path: embedded null byte$"):
                call(path)
    assert notes.read_bytes() == b"my notes\n"


@pytest.mark.parametrize(
    "content, message",
    [(b"\x89PNG\r\n\x1a\n" + bytes(20), r"is a PNG picture, not a stroked font file$"),
     (b'{"glyphs": []}', r"is a JSON file, not a stroked font file; Font\.from_json\(text\) reads it$"),
     (b'<svg xmlns="http://www.w3.org/2000/svg"><defs><font/></defs></svg>',
      r"; Font\.import_svg\(text\) reads it$"),
     (b"# Format: QCad II Font\n[A] 1\nL 0,0,1,1\n", r"is a CXF font, not a stroked font file; Font\.import_cxf\(text\) reads it$")],
)
def test_load_refuses_a_file_plainly_of_another_kind(tmp_path, content, message):
    path = tmp_path / "other.skf"
    path.write_bytes(content)
    with pytest.raises(ValueError, match="^Font\\.load: " + re.escape(str(path)) + " is ") as e:
        skrib.Font.load(path)
    assert re.search(message, str(e.value)), str(e.value)


def test_a_device_is_not_read_and_says_so():
    with pytest.raises(OSError, match="not a regular file") as e:
        skrib.Font.load("/dev/zero")
    assert e.value.errno == errno.EINVAL and e.value.filename == "/dev/zero"


@pytest.mark.parametrize("key, error", [(2**80, KeyError), (-2**80, KeyError), ("\udc80", KeyError),
                                        (True, TypeError), ("x" * 10000, ValueError)],
                         ids=["huge", "huge-negative", "surrogate", "bool", "long-str"])
def test_keys_no_font_has_are_key_errors_and_short(sans, key, error):
    with pytest.raises(error) as e:
        sans[key]
    assert len(str(e.value)) < 200
    if error is KeyError:
        assert key not in sans and sans.get(key, "none") == "none"


@pytest.mark.parametrize(
    "call, name",
    [(lambda f: f.render(["x" * 1000] * 100), "Font.render"),
     (lambda f: f.render("A", size="x" * 10000), "Font.render"),
     (lambda f: skrib.Font.from_json(["{}"] * 10000), "Font.from_json"),
     (lambda f: skrib.code_of_char(5), "code_of_char")],
)
def test_a_wrong_argument_type_is_a_short_type_error(sans, call, name):
    with pytest.raises(TypeError) as e:
        call(sans)
    text = str(e.value)
    assert text.startswith(name + "(): arguments of the wrong type (")
    assert "xxxx" not in text and len(text) < 400, text
