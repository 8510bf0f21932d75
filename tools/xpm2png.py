#!/usr/bin/env python3
"""Renders an XPM image as an RGBA PNG of another size (nearest neighbour, so
the pixel drawing stays sharp): xpm2png.py IN.xpm SIZE OUT.png. Only the
standard library is used; the XPMs are ours (design/), with "#RRGGBB" and
"None" colours."""
import re
import struct
import sys
import zlib


def read_xpm(path):
    strings = re.findall(r'"((?:[^"\\]|\\.)*)"', open(path, encoding="ascii").read())
    width, height, ncolors, cpp = (int(v) for v in strings[0].split()[:4])
    colours = {}
    for line in strings[1:1 + ncolors]:
        key, rest = line[:cpp], line[cpp:].split()
        value = rest[rest.index("c") + 1]
        if value.lower() == "none":
            colours[key] = (0, 0, 0, 0)
        else:
            colours[key] = (int(value[1:3], 16), int(value[3:5], 16), int(value[5:7], 16), 255)
    rows = []
    for line in strings[1 + ncolors:1 + ncolors + height]:
        rows.append([colours[line[i * cpp:(i + 1) * cpp]] for i in range(width)])
    return width, height, rows


def write_png(path, size, rows):
    raw = b"".join(b"\x00" + b"".join(bytes(p) for p in r) for r in rows)

    def chunk(kind, body):
        c = struct.pack(">I", len(body)) + kind + body
        return c + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def main():
    width, height, rows = read_xpm(sys.argv[1])
    size = int(sys.argv[2])
    scaled = [[rows[y * height // size][x * width // size] for x in range(size)] for y in range(size)]
    write_png(sys.argv[3], size, scaled)


if __name__ == "__main__":
    main()
