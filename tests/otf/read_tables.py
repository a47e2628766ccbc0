#!/usr/bin/python3
"""Opens each font with fontTools and decompiles every table, every glyph included: prints
"FILE: TAG TAG ..." for a font that reads, and exits 1 at the first that does not."""
import io
import sys

from fontTools.ttLib import TTFont


def main(paths):
    for path in paths:
        try:
            font = TTFont(path, lazy=False)
            tags = sorted(font.keys())
            for tag in tags:
                font[tag]
            # Writing the XML walks every field of every table and every glyph's points.
            font.saveXML(io.StringIO())
            glyf = font["glyf"]
            for name in font.getGlyphOrder():
                glyf[name].getCoordinates(glyf)
        except Exception as e:  # whatever fontTools trips over is a failure of the font
            print(f"{path}: {type(e).__name__}: {e}", file=sys.stderr)
            return 1
        print(f"{path}: {' '.join(t for t in tags if t != 'GlyphOrder')}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
