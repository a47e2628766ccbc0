#!/usr/bin/env python3
"""Writes the seed fonts of fuzz/corpus: the format's edge cases and every kind of file outside
its limits. Crashes the fuzzer finds are added to the folder as they are, next to these."""
import os
import struct
import sys

out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "corpus")


def prefix(text=b"T", header_size=0x80, name=b"NAME", font_size=0, at=None):
    body = text + b"\x1a" + struct.pack("<H", header_size) + name.ljust(4, b"\0")[:4]
    body += struct.pack("<H", font_size) + bytes([1, 0, 1, 0])
    return body.ljust(128, b"\0")[:128]


def header(first, nchrs):
    return (b"S" + struct.pack("<h", nchrs) + b"\0" + bytes([first & 0xff]) +
            struct.pack("<h", 0x77) + bytes([0, 40, 0, 0xf6]) + b"ABCD\0")


def font(first, offsets, widths=None, area=b"", nchrs=None, pre=None):
    widths = widths if widths is not None else [0] * len(offsets)
    n = len(offsets) if nchrs is None else nchrs
    return ((pre or prefix()) + header(first, n) + b"".join(struct.pack("<H", o) for o in offsets)
            + bytes(widths) + area)


seeds = {
    "worked-one": font(0x55, [0, 0, 0x0a], [8, 8, 10],
                       bytes.fromhex("800a8080868086 8a0000800a828084868680888a0000".replace(" ", ""))),
    "worked-two": font(0x20, [0, 2, 0, 4, 8], [0xf9, 0, 5, 0x7f, 0x80],
                       bytes.fromhex("00007f7f00800000c0c03f3f")),
    "no-characters": font(0x41, []),
    "first-0-all-256": font(0, [0] * 256, area=b"\0\0"),
    "first-127-with-129": font(0x7f, [0] + [2] * 128, area=b"\x83\x0a\0\0"),
    "text-end-at-0": font(0x41, [0], area=b"\0\0", pre=prefix(text=b"")),
    "text-end-at-115": font(0x41, [0], area=b"\0\0", pre=prefix(text=b"x" * 115)),
    "second-text-end": font(0x41, [0], area=b"\0\0", pre=prefix(header_size=0x1a)),
    "odd-offset": font(0x41, [0, 3], area=b"\0\0\x55\x83\x0a\0\0"),
    "top-bit-offset": font(0x41, [0x8000], area=b"\x80" * 0x8000 + b"\0\0"),
    # Outside the limits.
    "no-text-end": b"x" * 128 + header(0x41, 1) + b"\0\0\0\0\0",
    "text-end-at-120": font(0x41, [0], area=b"\0\0", pre=(b"x" * 120 + b"\x1a\x80").ljust(128, b"\0")),
    "first-above-7f": font(0x80, [0, 2], area=b"\0\0\0\0"),
    "nchrs-negative": font(0x41, [], nchrs=-3) + b"\0" * 16,
    "past-code-ff": font(0xf0, [0] + [2] * 19, area=b"\0\0\0\0"),
    "offset-past-end": font(0x41, [0x40], area=b"\0\0"),
    "no-end-word": font(0x41, [0], area=b"\x83\x0a\x80\x80"),
    "cut-end-word": font(0x41, [0], area=b"\x83\x0a\x00"),
    "ends-in-offsets": font(0x41, [0x11, 0x22, 0x33])[:147],
    "ends-in-header": prefix() + b"S\x03",
    "empty": b"",
    "long-file": font(0x41, [0, 0xfffe], area=b"\x80\x80" * 33000 + b"\0\0"),
}

os.makedirs(out, exist_ok=True)
for name, data in seeds.items():
    with open(os.path.join(out, name + ".skf"), "wb") as f:
        f.write(data)
