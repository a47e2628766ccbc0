"""The cost of a glyph's points in Python: skrib's Glyph.strokes and Glyph.lines against
fontTools' Glyph.getCoordinates for the same glyphs (a Hershey font, and the TrueType font
export-otf --single-line makes of it), each glyph looked up and its points taken, many rounds.

    PYTHONPATH=build-bench/python/module /usr/bin/python3 bench/python_glyphs.py STROKEFONT JHF
"""

import os
import subprocess
import sys
import tempfile
import time

import skrib
from fontTools.ttLib import TTFont


def best_of(runs, fn):
    best = float("inf")
    for _ in range(runs):
        t0 = time.perf_counter()
        fn()
        best = min(best, time.perf_counter() - t0)
    return best


def main():
    strokefont, jhf = sys.argv[1], sys.argv[2]
    work = tempfile.mkdtemp()
    skf, ttf = os.path.join(work, "f.skf"), os.path.join(work, "f.ttf")
    subprocess.run([strokefont, "import-hershey", jhf, "-o", skf], check=True)
    subprocess.run([strokefont, "export-otf", skf, "-o", ttf, "--single-line"], check=True,
                   stderr=subprocess.DEVNULL)
    font = skrib.Font.load(skf)
    codes = list(font)
    tt = TTFont(ttf)
    glyf = tt["glyf"]
    names = [tt.getBestCmap()[c] for c in codes if c in tt.getBestCmap()]
    for n in names:
        glyf[n].getCoordinates(glyf)  # decompiled once, as fontTools keeps it
    rounds = 200

    def strokes():
        for _ in range(rounds):
            for c in codes:
                font[c].strokes

    def lines():
        for _ in range(rounds):
            for c in codes:
                font[c].lines

    def coordinates():
        for _ in range(rounds):
            for n in names:
                glyf[n].getCoordinates(glyf)

    ft = best_of(5, coordinates) / (rounds * len(names))
    for what, fn in (("strokes", strokes), ("lines", lines)):
        t = best_of(5, fn) / (rounds * len(codes))
        print(f"{what:8} {t * 1e6:6.2f} us a glyph; fontTools getCoordinates {ft * 1e6:6.2f} us: "
              f"{t / ft:.2f} times")


main()
