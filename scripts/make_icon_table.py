#!/usr/bin/env python3
"""Turns the desktop icon (a PNG of 8-bit samples: palette, RGB or RGBA, not interlaced) into
a C++ table of RGBA bytes, so that the window shows the icon the desktop shows, with no image
library at run time.

    make_icon_table.py ICON.png OUT.cpp
"""
import struct
import sys
import zlib


def fail(why):
    sys.exit("make_icon_table: " + why)


def read_png(path):
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        fail(path + " is not a PNG file")
    at, chunks = 8, {}
    idat = b""
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if zlib.crc32(kind + body) != struct.unpack(">I", data[at + 8 + length:at + 12 + length])[0]:
            fail(path + ": a damaged " + kind.decode("latin-1") + " chunk")
        if kind == b"IDAT":
            idat += body
        else:
            chunks.setdefault(kind, body)
        at += 12 + length
    width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", chunks[b"IHDR"])
    channels = {2: 3, 3: 1, 6: 4}.get(colour)
    if depth != 8 or channels is None or interlace:
        fail(path + ": only 8-bit palette, RGB or RGBA pictures without interlace are read")
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for x in range(stride):
            left = line[x - channels] if x >= channels else 0
            up = previous[x]
            corner = previous[x - channels] if x >= channels else 0
            if kind == 1:
                line[x] = (line[x] + left) & 0xFF
            elif kind == 2:
                line[x] = (line[x] + up) & 0xFF
            elif kind == 3:
                line[x] = (line[x] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                pred = left if pa <= pb and pa <= pc else up if pb <= pc else corner
                line[x] = (line[x] + pred) & 0xFF
            elif kind != 0:
                fail(path + ": an unknown row filter")
        rows.append(line)
        previous = line
    rgba = bytearray()
    palette = chunks.get(b"PLTE", b"")
    alpha = chunks.get(b"tRNS", b"")
    for line in rows:
        for x in range(width):
            if colour == 3:
                i = line[x]
                rgba += palette[3 * i:3 * i + 3] + bytes([alpha[i] if i < len(alpha) else 255])
            elif colour == 2:
                rgba += line[3 * x:3 * x + 3] + b"\xff"
            else:
                rgba += line[4 * x:4 * x + 4]
    return width, height, rgba


def main():
    if len(sys.argv) != 3:
        fail("usage: make_icon_table.py ICON.png OUT.cpp")
    width, height, rgba = read_png(sys.argv[1])
    out = ["// Made by scripts/make_icon_table.py from the desktop icon; not to be edited.",
           '#include "hosts/window/window_icon.h"', "",
           f"const int WINDOW_ICON_WIDTH = {width};", f"const int WINDOW_ICON_HEIGHT = {height};",
           "const unsigned char WINDOW_ICON_RGBA[] = {"]
    for at in range(0, len(rgba), 16):
        out.append("    " + ", ".join(str(b) for b in rgba[at:at + 16]) + ",")
    out.append("};")
    with open(sys.argv[2], "w") as f:
        f.write("\n".join(out) + "\n")


main()
