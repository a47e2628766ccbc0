"""The built strokefont, a scratch folder, and the runs an SVG plot draws, for reading machine
files back and comparing them with it."""

import os
import subprocess
import xml.etree.ElementTree as ET

import pytest

STROKEFONT = os.environ["STROKEFONT"]
SAMPLE = os.environ["SAMPLE_FONT"]
TEXT = "HELLO, WORLD.\nI: PLOT!"


@pytest.fixture
def plot(tmp_path):
    """Runs strokefont plot SAMPLE TEXT -o tmp/NAME ARGS...; the file's text."""

    def run(name, *args, text=TEXT, status=0):
        out = tmp_path / name
        r = subprocess.run([STROKEFONT, "plot", SAMPLE, text, "-o", str(out), *map(str, args)],
                           capture_output=True, text=True)
        assert r.returncode == status, r.stderr
        return out.read_text() if status == 0 else r.stderr

    return run


def svg_runs(text):
    """The runs of a plot's SVG, in its order, as (x, y) with Y upward from the page's foot: with
    --margin 0 they are the drawing's own coordinates."""
    root = ET.fromstring(text)
    height = float(root.get("height").removesuffix("mm"))
    runs = []
    for path in root.iter("{http://www.w3.org/2000/svg}path"):
        numbers = path.get("d").replace("M", " ").replace("L", " ").split()
        points = [(float(x), height - float(y)) for x, y in zip(numbers[::2], numbers[1::2])]
        runs.append(points)
    return runs


def same_runs(a, b, tolerance=0.001 + 1e-9):
    assert len(a) == len(b)
    for ra, rb in zip(a, b):
        assert len(ra) == len(rb), (ra, rb)
        for (ax, ay), (bx, by) in zip(ra, rb):
            assert abs(ax - bx) <= tolerance and abs(ay - by) <= tolerance, (ra, rb)
