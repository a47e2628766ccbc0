"""G-code read back by a small interpreter of its own: modal moves, units, the Z axis, a
spindle's or servo's S, a laser's M3/M4/M5, dwells. For every machine the pen-down paths are the
SVG's runs, the pen is up (the laser off) on every travel, and the program ends as the machine's
does."""

import os
import subprocess

import pytest
from conftest import SAMPLE, STROKEFONT, same_runs, svg_runs


class Machine:
    """A controller's state as the G-code leaves it."""

    def __init__(self, is_down):
        self.is_down = is_down  # of the state: is the pen (or the beam) on the work
        self.x = self.y = 0.0
        self.z = 0.0
        self.scale = 1.0
        self.spindle = None  # "M3", "M4" or None
        self.s = 0.0
        self.servo = None
        self.paths, self.travel_down, self.dwells = [], 0, 0

    def run(self, text):
        lines = [l for l in text.splitlines() if l and not l.startswith(";")]
        for line in lines:
            words = {w[0]: w[1:] for w in line.split()}
            head = line.split()[0]
            if head in ("G20", "G21"):
                self.scale = 25.4 if head == "G20" else 1.0
            elif head == "G4":
                self.dwells += 1
            elif head in ("M3", "M4"):
                self.spindle, self.s = head, float(words.get("S", self.s))
            elif head == "M5":
                self.spindle = None
            elif head == "M280":
                self.servo = float(words["S"])
            elif head in ("G0", "G1"):
                down = self.is_down(self)
                x = float(words["X"]) * self.scale if "X" in words else self.x
                y = float(words["Y"]) * self.scale if "Y" in words else self.y
                if "Z" in words:
                    self.z = float(words["Z"])
                if "X" in words or "Y" in words:
                    if head == "G0" and down:
                        self.travel_down += 1
                    if head == "G1" and down:
                        if not self.paths or self.paths[-1][-1] != (self.x, self.y) or self.new:
                            self.paths.append([(self.x, self.y)])
                        self.paths[-1].append((x, y))
                        self.new = False
                    elif not down:
                        self.travel_up = True
                        self.new = True
                    self.x, self.y = x, y
                else:
                    self.new = True
        return lines


MACHINES = {
    "grbl-pen": lambda m: m.z < 0,
    "grbl-servo": lambda m: m.spindle == "M3" and m.s == 90,
    "grbl-laser": lambda m: m.spindle == "M4" and m.s > 0,
    "marlin-servo": lambda m: m.servo == 30,
    "marlin-laser": lambda m: m.spindle == "M3" and m.s > 0,
}


def gcode(tmp_path, *args):
    out = tmp_path / "t.gcode"
    r = subprocess.run([STROKEFONT, "plot", SAMPLE, "HELLO, I.\nPLOT", "-o", str(out),
                        *map(str, args)], capture_output=True, text=True)
    assert r.returncode == 0, r.stderr
    return out.read_text(), r.stderr


@pytest.mark.parametrize("name", sorted(MACHINES))
@pytest.mark.parametrize("extra", [[], ["--travel-feed", 4000], ["--inch"]],
                         ids=["rapid", "travel-feed", "inch"])
def test_every_machine_draws_the_svgs_runs_with_the_pen_up_on_travel(plot, tmp_path, name, extra):
    svg = svg_runs(plot("t.svg", "--margin", 0, text="HELLO, I.\nPLOT"))
    text, _ = gcode(tmp_path, "--machine", name, "--at", "0,0", *extra)
    m = Machine(MACHINES[name])
    m.new = True
    lines = m.run(text)
    assert m.travel_down == 0
    tolerance = 0.001 * 25.4 if "--inch" in extra else 0.001
    same_runs(m.paths, [r if len(r) > 1 else r * 2 for r in svg], tolerance + 1e-9)
    assert lines[-1] == "M2" and not m.is_down(m)
    if name.endswith("servo"):
        assert m.dwells >= 2 * len(svg)
    if name.endswith("laser"):
        # Off before every travel: each G0 (or travelling G1) comes after an M5.
        state = None
        for line in lines:
            head = line.split()[0]
            if head in ("M3", "M4", "M5"):
                state = head
            elif line.startswith("G0 X") or (line.startswith("G1 X") and "F4000" in line):
                assert state in (None, "M5"), line


def test_parts_override_the_machine_and_lines_split(tmp_path):
    text, _ = gcode(tmp_path, "--machine", "grbl-laser", "--power", 250, "--preamble",
                    "G92 X0 Y0\\nM8", "--postamble", "M9\\nM30", "--dwell", 0.5)
    lines = text.splitlines()
    assert "M4 S250" in lines and "G92 X0 Y0" in lines and "M8" in lines
    assert lines[-2:] == ["M9", "M30"] and "G4 P0.5" in lines
    assert "; laser mode ($32=1) assumed: the beam is off on every travel (M5)" in lines


@pytest.mark.parametrize("out, args, said", [
    ("t.gcode", ["--page", "A4", "--margin", 5],
     ["--page does not apply to G-code", "--margin does not apply to G-code"]),
    ("t.svg", ["--at", "5,5", "--feed", 300, "--machine", "grbl-laser"],
     ["--at does not apply to SVG", "--feed does not apply to SVG",
      "--machine does not apply to SVG"]),
    ("t.svg", ["--layer", "CUT", "--dxf", "r12"],
     ["--layer does not apply to SVG", "--dxf does not apply to SVG"]),
    ("t.gcode", ["--layer", "CUT"], ["--layer does not apply to G-code"]),
    ("t.svg", ["--angle", 30, "--inside"],
     ["--angle applies only with --circle", "--inside applies only with --circle"]),
    ("t.svg", ["--gap", "3mm"], ["--gap applies only with --copies"]),
    ("t.svg", ["--gap", "3mm", "--copies", "1x1"], ["--gap applies only with --copies"]),
    ("t.dxf", ["--layer", "CUT", "--dxf", "r12", "--circle", "60mm", "--angle", 10, "--inside",
               "--copies", "2x1", "--gap", 1], []),
])
def test_options_that_do_not_apply_are_said(tmp_path, out, args, said):
    r = subprocess.run([STROKEFONT, "plot", SAMPLE, "HI", "-o", str(tmp_path / out), *map(str, args)],
                       capture_output=True, text=True)
    assert r.returncode == 0, r.stderr
    assert sorted(r.stderr.splitlines()) == sorted(
        f"strokefont plot: warning: {s}; it is left out" for s in said)


def test_machines_of_the_users_file(tmp_path):
    config = tmp_path / "config"
    (config / "skrib").mkdir(parents=True)
    toml = config / "skrib" / "machines.toml"
    env = dict(os.environ, XDG_CONFIG_HOME=str(config))

    def run(*args):
        return subprocess.run([STROKEFONT, "plot", *map(str, args)], capture_output=True,
                              text=True, env=env)

    toml.write_text('[my-laser]\nmachine = "grbl-laser"\ndescription = "the shed\'s laser"\n'
                    'power = 400\ntravel-feed = 6000\n')
    listed = run("--machines")
    assert listed.returncode == 0 and "my-laser" in listed.stdout and "grbl-pen" in listed.stdout
    out = tmp_path / "mine.gcode"
    r = run(SAMPLE, "HI", "-o", out, "--machine", "my-laser", "--power", 500)
    assert r.returncode == 0, r.stderr
    text = out.read_text()
    assert "M4 S500" in text and "F6000" in text
    # The file names the user's machine, not only the built-in one it starts from.
    assert "; machine: my-laser (the shed's laser), from grbl-laser (" in text
    for body, where in (('[my-laser]\npower = 400\nspeed = 3\n', ":3: speed: unknown key"),
                        ('[a]\nmachine = "grbl-pen"\npower = 5\n', ":3: power: applies to a laser"),
                        ('[a]\ndwell = "long"\n', ":2: dwell: is not a number"),
                        ('[a]\nmachine = 5\n', ":2: machine: is not a string\n"),
                        ('[a]\ninch = 1\n', ":2: inch: is not true or false"),
                        ('a = 5\n', ":1: a: a machine is a table"),
                        ('[a\n', ":1: ")):
        toml.write_text(body)
        r = run(SAMPLE, "HI", "-o", tmp_path / "bad.gcode", "--machine", "a")
        assert r.returncode == 1 and str(toml) + where in r.stderr, r.stderr
        assert not (tmp_path / "bad.gcode").exists()
        # Listing them says the same, and only that.
        listed = run("--machines")
        assert listed.returncode == 1 and listed.stdout == "", listed
        assert listed.stderr.startswith("strokefont: " + str(toml) + where), listed.stderr
        assert listed.stderr.count("\n") == 1, listed.stderr


@pytest.mark.parametrize("align, right_edge", [("left", None), ("center", 50), ("right", 100)])
def test_align_places_lines_within_the_width_on_the_machine(tmp_path, align, right_edge):
    """With --width the frame is the layout's box from X0 (moved by --at): a right-aligned line
    ends at W, a centred one is centred on W/2; the ink's lowest point stays at Y0."""
    out = tmp_path / "a.gcode"
    r = subprocess.run([STROKEFONT, "plot", SAMPLE, "HI\n\nIH", "-o", str(out), "--width",
                        "100mm", "--align", align, "--at", "7,3"], capture_output=True, text=True)
    assert r.returncode == 0, r.stderr
    m = Machine(MACHINES["grbl-pen"])
    m.new = True
    m.run(out.read_text())
    xs = [x - 7 for path in m.paths for x, _ in path]
    assert min(y for path in m.paths for _, y in path) == pytest.approx(3)
    if right_edge is None:
        assert 0 <= min(xs) < 5
    elif align == "center":
        assert (min(xs) + max(xs)) / 2 == pytest.approx(50, abs=2)
    else:
        assert 95 < max(xs) <= 100
    # The comment counts the lines that draw: the empty one does not.
    assert "; cap height 10 mm, 2 lines, 100 x " in out.read_text()


LENGTH_WORDS = "XYZIJKRF"


def commands_in_mm(text):
    """Each command as a controller reads it, its lengths and feeds in mm and mm/min under the
    unit in force (G20 inches, G21 mm); comments and the unit's own lines left out."""
    scale, out = 1.0, []
    for line in text.splitlines():
        line = line.split(";")[0].strip()
        if not line or line in ("G20", "G21"):
            scale = {"G20": 25.4, "G21": 1.0}.get(line, scale)
            continue
        if line.startswith("$"):
            out.append([line])
            continue
        out.append([(w[0], float(w[1:]) * (scale if w[0] in LENGTH_WORDS else 1))
                    for w in line.split()])
    return out


MACHINE_TABLES = """
[pen-mm]
pen-up = "G0 Z3\\nG4 P0.1"
pen-down = "G1 Z-1.5 F250"
preamble = "G0 Z10 F500"
[pen-in]
pen-up = "G0 Z3\\nG4 P0.1"
pen-down = "G1 Z-1.5 F250"
preamble = "G0 Z10 F500"
inch = true
"""


@pytest.mark.parametrize("inch, mm", [
    *[(["--machine", name, "--inch"], ["--machine", name]) for name in sorted(MACHINES)],
    (["--inch", "--travel-feed", 4000, "--feed", 1500, "--pen-down", "G1 Z-2 F120"],
     ["--travel-feed", 4000, "--feed", 1500, "--pen-down", "G1 Z-2 F120"]),
    (["--machine", "pen-in"], ["--machine", "pen-mm"]),
], ids=[*sorted(MACHINES), "options", "machines.toml"])
def test_inches_move_the_machine_as_millimetres_do(tmp_path, monkeypatch, inch, mm):
    """Every length and feed of an inch file, the pen's heights and plunge among them, read back
    under G20 is the millimetre file's: a pen lifted 5 mm is not lifted 5 inches."""
    (tmp_path / "skrib").mkdir()
    (tmp_path / "skrib" / "machines.toml").write_text(MACHINE_TABLES)
    monkeypatch.setenv("XDG_CONFIG_HOME", str(tmp_path))
    in_inches, _ = gcode(tmp_path, *inch)
    in_mm, _ = gcode(tmp_path, *mm)
    assert "G20" in in_inches.splitlines() and "G21" in in_mm.splitlines()
    read, wanted = commands_in_mm(in_inches), commands_in_mm(in_mm)
    assert len(read) == len(wanted)
    for got, want in zip(read, wanted):
        assert [w[0] for w in got] == [w[0] for w in want], (got, want)
        for g, w in zip(got, want):
            # A thousandth of an inch, rounded, either way; a thousandth of a mm in the other.
            assert g == w or abs(g[1] - w[1]) <= 0.0127 + 0.0005 + 1e-9, (got, want)
