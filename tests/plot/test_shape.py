"""Text bent onto a circle, mirrored, turned and repeated, read back from the G-code: letters
bent (a stroke along the base line stays at one radius, its chords within 0.01 mm of the
circle), a letter's upright along the radius, and the other shapes as the plain text moved."""

import math
import subprocess

import pytest
from conftest import SAMPLE, STROKEFONT
from test_gcode import MACHINES, Machine


def paths(tmp_path, text, *args, status=0):
    out = tmp_path / "s.gcode"
    r = subprocess.run([STROKEFONT, "plot", SAMPLE, text, "-o", str(out), "--order", "as-drawn",
                        *map(str, args)], capture_output=True, text=True)
    assert r.returncode == status, r.stderr
    if status:
        return r.stderr
    m = Machine(MACHINES["grbl-pen"])
    m.new = True
    m.run(out.read_text())
    return m.paths


@pytest.mark.parametrize("inside", [False, True])
def test_a_stroke_along_the_base_line_follows_the_circle(tmp_path, inside):
    # The sample's dash is one stroke at 7 grid units up: on a circle it keeps one radius.
    flat = paths(tmp_path, "-", "--height", "14mm")
    y = flat[0][0][1]
    bent = paths(tmp_path, "-", "--height", "14mm", "--circle", "30mm",
                 *(["--inside", "--angle", 270] if inside else []))
    (dash,) = bent
    radius = 30 - 7 if inside else 30 + 7
    assert len(dash) > 2, "divided to follow the curve"
    for x, y in dash:
        assert math.hypot(x, y) == pytest.approx(radius, abs=0.002)
    for (ax, ay), (bx, by) in zip(dash, dash[1:]):
        assert radius - math.hypot((ax + bx) / 2, (ay + by) / 2) <= 0.01 + 0.002
    # Its length along the circle is its straight length, within 0.1 %.
    straight = abs(flat[0][-1][0] - flat[0][0][0])
    arc = sum(math.dist(a, b) for a, b in zip(dash, dash[1:])) * 30 / radius
    assert arc == pytest.approx(straight, rel=0.001)


def test_a_letter_stands_on_the_circle_centred_on_the_angle(tmp_path):
    # I is one upright stroke: bent, it runs along a radius, from R to R + the cap height, at
    # the top for a lone centred letter.
    def radial(runs):  # the upright: the run that spans the most radius
        return max(runs, key=lambda r: abs(math.hypot(*r[0]) - math.hypot(*r[-1])))

    stroke = radial(paths(tmp_path, "I", "--height", "10mm", "--circle", "40mm"))
    radii = sorted(math.hypot(x, y) for x, y in stroke)
    assert radii[0] == pytest.approx(40, abs=0.002) and radii[-1] == pytest.approx(50, abs=0.002)
    angles = {round(math.degrees(math.atan2(y, x)), 3) for x, y in stroke}
    assert len(angles) == 1 and abs(angles.pop() - 90) < 2
    # Left: starting at the angle, so the text runs clockwise from it.
    left = radial(paths(tmp_path, "I", "--height", "10mm", "--circle", "40mm", "--align",
                        "left", "--angle", 0))
    assert math.degrees(math.atan2(left[0][1], left[0][0])) < 0


def test_a_circle_too_small_for_a_letter_is_refused(tmp_path):
    message = paths(tmp_path, "HI", "--circle", "5mm", status=1)
    assert "strokefont plot: --circle: 5 mm is too small: a letter's inside would turn inside " \
           "out; give more than 12.857 mm" in message


def test_mirror_rotate_and_copies_move_the_plain_drawing(tmp_path):
    plain = paths(tmp_path, "HI")
    xs = [x for p in plain for x, _ in p]
    width = max(xs) - min(xs)
    mirrored = paths(tmp_path, "HI", "--mirror")
    assert [[(round(width - x, 3), y) for x, y in p] for p in plain] == mirrored
    turned = paths(tmp_path, "HI", "--rotate", 90)
    assert [[(round(-y, 3), x) for x, y in p] for p in plain] == \
        [[(x, y) for x, y in p] for p in turned]
    grid = paths(tmp_path, "HI", "--copies", "2x3", "--gap", "2mm")
    assert len(grid) == 6 * len(plain)
    assert max(x for p in grid for x, _ in p) == pytest.approx(2 * width + 2, abs=0.002)
    message = paths(tmp_path, "HI", "--copies", "0x3", status=1)
    assert "--copies: 0x3 is not a grid of 1 to 10000 copies" in message


def test_justify_fills_the_width_but_on_a_paragraphs_last_line(tmp_path):
    text = " ".join(["AB"] * 16) + "\nAB AB"
    runs = paths(tmp_path, text, "--width", "60mm", "--align", "justify", "--height", "5mm")
    lines = {}
    for run in runs:
        # Base lines 1.5 x (cap 14 - descender -4) grid units apart, at 5/14 mm a unit.
        lines.setdefault(math.floor(min(y for _, y in run) / (1.5 * 18 * 5 / 14) + 0.01),
                         []).append(run)
    ends = [max(x for run in line for x, _ in run) for _, line in sorted(lines.items(), reverse=True)]
    assert len(ends) == 5  # four of the first paragraph, one of the second
    first = ends[0]
    assert ends[1] == ends[2] == pytest.approx(first, abs=0.002)  # every wrapped line ends alike
    assert ends[3] < first - 1 and ends[4] < first - 1  # each paragraph's last: left-aligned
    plain = paths(tmp_path, text, "--width", "60mm", "--height", "5mm")
    assert max(x for r in plain for x, _ in r) < first
    message = paths(tmp_path, "AB AB", "--align", "justify", status=1)
    assert "--align: justify stretches wrapped lines to the width: give a width" in message


def test_along_a_path_from_its_start_in_its_units(tmp_path):
    # A straight path 100 mm long (400 units at a width of 100mm over a viewBox of 400),
    # starting at (20, 30) in the file, whose Y runs downward: the text lies on it as on its
    # base line, its first base line at the path.
    svg = tmp_path / "line.svg"
    svg.write_text('<svg xmlns="http://www.w3.org/2000/svg" width="100mm" height="50mm" '
                   'viewBox="0 0 400 200"><g><path d="M80 120 H480"/></g></svg>')
    plain = paths(tmp_path, "HI")
    along = paths(tmp_path, "HI", "--along", svg)
    flat = [(round(x, 2), round(y, 2)) for run in plain for x, y in run]
    bent = {(round(x - 20, 2), round(y + 30, 2)) for run in along for x, y in run}
    assert set(flat) <= bent
    right = paths(tmp_path, "HI", "--along", svg, "--align", "right")
    assert max(x for run in right for x, _ in run) == pytest.approx(
        120 - (max(x for run in plain for x, _ in run) - max(x for run in plain for x, _ in run)),
        abs=2)
    message = paths(tmp_path, "HI" * 30, "--along", svg, status=1)
    assert "--along: the text, " in message and "is longer than the path, 100 mm" in message
    # Both settings named as the command spells them.
    message = paths(tmp_path, "HI", "--along", svg, "--circle", "40mm", status=1)
    assert "--along: takes the place of --circle; give one or the other" in message
    empty = tmp_path / "empty.svg"
    empty.write_text('<svg xmlns="http://www.w3.org/2000/svg"><rect/></svg>')
    assert f"{empty}: has no <path> to set the text along" in paths(tmp_path, "HI", "--along",
                                                                   empty, status=1)
