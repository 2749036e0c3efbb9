#!/usr/bin/env python3
"""Writes the PC's character generator as a C++ table: the 8x16 glyphs of the one-byte codes
and the 16x16 glyphs of the two-byte codes, keyed by their Shift-JIS codes.

The glyphs come from the 16-dot Shinonome fonts (public domain, Debian's xfonts-shinonome):
shnm8x16r for the one-byte codes (JIS X 0201: ASCII with the yen sign and the overline, and
the half-width katakana) and shnmk16 for the JIS X 0208 ones. Nothing else is needed to read
them: PCF is a few tables of little structs, read here by hand.

The two-byte codes the machine's maker added beyond JIS X 0208 (row 13's circled numbers,
Roman numerals and unit signs, the IBM extensions) are not in Shinonome. Each of them that the
codeset table (platform/sjis_table.h) maps to a character gets Shinonome's glyph where that
character is also a JIS X 0208 one (row 13 repeats a few mathematical signs), else the glyph
of GNU Unifont's Japanese variant (unifont_jp.hex of Debian's unifont, SIL OFL 1.1): 16 dots
high like Shinonome, its full-width glyphs filling the 16x16 cell on the same baseline, its
half-width ones centred in it.

    make_font_table.py FONT_DIR UNIFONT_HEX SJIS_TABLE OUTPUT.cpp
"""

import gzip
import pathlib
import re
import struct
import sys

HALF_FONT = "shnm8x16r.pcf.gz"
WIDE_FONT = "shnmk16.pcf.gz"

PCF_PROPERTIES = 1 << 0
PCF_ACCELERATORS = 1 << 1
PCF_METRICS = 1 << 2
PCF_BITMAPS = 1 << 3
PCF_BDF_ENCODINGS = 1 << 5
PCF_BDF_ACCELERATORS = 1 << 8

PCF_COMPRESSED_METRICS = 0x100


class Table:
    """One table of a PCF file: its bytes, read in the byte order its format names."""

    def __init__(self, data, offset):
        self.data = data
        (self.format,) = struct.unpack_from("<I", data, offset)
        self.big = bool(self.format & (1 << 2))
        self.pos = offset + 4

    def read(self, fmt):
        fmt = (">" if self.big else "<") + fmt
        values = struct.unpack_from(fmt, self.data, self.pos)
        self.pos += struct.calcsize(fmt)
        return values if len(values) > 1 else values[0]


class Font:
    def __init__(self, path):
        data = gzip.open(path).read() if str(path).endswith(".gz") else open(path, "rb").read()
        if data[:4] != b"\x01fcp":
            raise SystemExit(f"{path}: not a PCF font")
        (count,) = struct.unpack_from("<I", data, 4)
        self.tables = {}
        for i in range(count):
            kind, _fmt, _size, offset = struct.unpack_from("<IIII", data, 8 + 16 * i)
            self.tables[kind] = Table(data, offset)
        self.path = path
        self.properties = self._properties()
        self.ascent = self._ascent()
        self.metrics = self._metrics()
        self.bitmaps = self._bitmaps()
        self.encoding = self._encoding()

    def _properties(self):
        t = self.tables[PCF_PROPERTIES]
        n = t.read("i")
        props = [t.read("iBi") for _ in range(n)]
        t.pos += (4 - n % 4) % 4 if n & 3 else 0
        t.read("i")  # size of the strings
        strings = t.pos

        def text(at):
            end = t.data.index(b"\0", strings + at)
            return t.data[strings + at : end].decode("latin-1")

        return {text(name): text(value) if is_string else value for name, is_string, value in props}

    def _ascent(self):
        t = self.tables.get(PCF_BDF_ACCELERATORS) or self.tables[PCF_ACCELERATORS]
        t.read("8B")  # flags
        ascent, _descent, _italic = t.read("iii")
        return ascent

    def _metrics(self):
        t = self.tables[PCF_METRICS]
        out = []
        if t.format & PCF_COMPRESSED_METRICS:
            for _ in range(t.read("h")):
                lb, rb, w, a, d = (v - 0x80 for v in t.read("5B"))
                out.append((lb, rb, w, a, d))
        else:
            for _ in range(t.read("i")):
                lb, rb, w, a, d, _attr = t.read("hhhhhH")
                out.append((lb, rb, w, a, d))
        return out

    def _bitmaps(self):
        t = self.tables[PCF_BITMAPS]
        fmt = t.format
        n = t.read("i")
        offsets = [t.read("i") for _ in range(n)]
        t.read("4i")
        base = t.pos
        pad = 1 << (fmt & 3)
        msb_bit = bool(fmt & (1 << 3))
        unit = 1 << ((fmt >> 4) & 3)
        glyphs = []
        for i, (lb, rb, _w, a, d) in enumerate(self.metrics):
            width, height = rb - lb, a + d
            stride = ((width + 7) // 8 + pad - 1) // pad * pad
            raw = bytearray(t.data[base + offsets[i] : base + offsets[i] + stride * height])
            if t.big != msb_bit and unit > 1:
                for at in range(0, len(raw), unit):
                    raw[at : at + unit] = raw[at : at + unit][::-1]
            rows = []
            for y in range(height):
                bits = 0
                for x in range(width):
                    byte = raw[y * stride + x // 8]
                    on = (byte >> (7 - x % 8)) & 1 if msb_bit else (byte >> (x % 8)) & 1
                    bits |= on << x
                rows.append(bits)
            glyphs.append(rows)
        return glyphs

    def _encoding(self):
        t = self.tables[PCF_BDF_ENCODINGS]
        min2, max2, min1, max1, _default = t.read("5h")
        codes = {}
        for b1 in range(min1, max1 + 1):
            for b2 in range(min2, max2 + 1):
                index = t.read("H")
                if index != 0xFFFF:
                    codes[b1 << 8 | b2] = index
        return codes

    def cell(self, code, width, height=16):
        """The glyph of `code` placed in a cell of width x height dots, as rows of bits (bit
        width-1 the leftmost dot), or None when the font lacks it."""
        index = self.encoding.get(code)
        if index is None:
            return None
        lb, _rb, _w, a, _d = self.metrics[index]
        rows = [0] * height
        top = self.ascent - a
        for y, bits in enumerate(self.bitmaps[index]):
            row = top + y
            if not 0 <= row < height:
                continue
            for x in range(width):
                if bits >> x & 1 and 0 <= lb + x < width:
                    rows[row] |= 1 << (width - 1 - (lb + x))
        return rows


def jis_to_sjis(jis):
    j1, j2 = jis >> 8, jis & 0xFF
    lead = (j1 + 1) // 2 + (0x70 if j1 <= 0x5E else 0xB0)
    if j1 & 1:
        trail = j2 + (0x1F if j2 <= 0x5F else 0x20)
    else:
        trail = j2 + 0x7E
    return lead << 8 | trail


def read_hex(path):
    """A .hex font (one glyph a line: code point, a colon, 32 or 64 hex digits of 16 rows) as
    {code point: 16 rows of 16 dots, bit 15 the leftmost}; an 8-wide glyph centred."""
    glyphs = {}
    for number, line in enumerate(pathlib.Path(path).read_text(encoding="ascii").splitlines(), 1):
        point, _, digits = line.partition(":")
        if len(digits) not in (32, 64):
            raise SystemExit(f"{path}:{number}: not a glyph of 16 rows")
        per_row = len(digits) // 16
        rows = [int(digits[i : i + per_row], 16) for i in range(0, len(digits), per_row)]
        if per_row == 2:
            rows = [r << 4 for r in rows]
        glyphs[int(point, 16)] = rows
    return glyphs


def read_sjis_table(path):
    """The codeset's two-byte codes and their characters, from the decoding table of
    platform/sjis_table.h: {Shift-JIS code: code point}."""
    text = pathlib.Path(path).read_text(encoding="utf-8")
    start = text.index("SJIS_TO_UNICODE[")
    body = text[start : text.index("};", start)]
    pairs = {int(c, 16): int(u, 16) for c, u in re.findall(r"\{0x([0-9A-F]+), 0x([0-9A-F]+)\}", body)}
    if not pairs:
        raise SystemExit(f"{path}: no Shift-JIS table in it")
    return pairs


def main():
    if len(sys.argv) != 5:
        raise SystemExit(__doc__)
    folder, unifont_hex, sjis_table, output = (pathlib.Path(a) for a in sys.argv[1:])
    half = Font(folder / HALF_FONT)
    wide = Font(folder / WIDE_FONT)
    if "JISX0201" not in half.properties.get("CHARSET_REGISTRY", ""):
        raise SystemExit(f"{half.path}: not a JIS X 0201 font")
    if "JISX0208" not in wide.properties.get("CHARSET_REGISTRY", ""):
        raise SystemExit(f"{wide.path}: not a JIS X 0208 font")

    half_rows = []
    half_present = []
    for code in range(256):
        rows = half.cell(code, 8)
        half_present.append(rows is not None)
        half_rows.append(rows or [0] * 16)

    wide_glyphs = []
    for jis in sorted(wide.encoding):
        if not (0x21 <= jis >> 8 <= 0x7E and 0x21 <= jis & 0xFF <= 0x7E):
            continue
        rows = wide.cell(jis, 16)
        if any(rows):
            wide_glyphs.append((jis_to_sjis(jis), rows))
        elif jis == 0x2121:  # the full-width space is blank on purpose
            wide_glyphs.append((jis_to_sjis(jis), rows))

    # The maker's codes: Shinonome's glyph of the same character, else Unifont's.
    unicode_of = read_sjis_table(sjis_table)
    shinonome = {unicode_of[code]: rows for code, rows in wide_glyphs if code in unicode_of}
    unifont = read_hex(unifont_hex)
    have = {code for code, _ in wide_glyphs}
    extra = 0
    for code, point in sorted(unicode_of.items()):
        if code in have:
            continue
        rows = shinonome.get(point) or unifont.get(point)
        if rows:
            wide_glyphs.append((code, rows))
            extra += 1
    wide_glyphs.sort()

    out = []
    out.append("// Generated by scripts/make_font_table.py from the Shinonome 16-dot fonts")
    out.append(f"// (public domain) and, for {extra} codes beyond JIS X 0208 that Shinonome lacks, GNU")
    out.append("// Unifont's Japanese glyphs (SIL Open Font License 1.1); do not edit.")
    out.append('#include "hosts/pixels/font.h"')
    out.append("")
    out.append("// clang-format off")
    out.append("")
    out.append("// The one-byte codes: 16 rows of 8 dots, bit 7 the leftmost.")
    out.append("const std::uint8_t FONT_HALF_ROWS[256][16] = {")
    for code, rows in enumerate(half_rows):
        out.append("    {" + ", ".join(f"0x{r:02X}" for r in rows) + f"}}, // 0x{code:02X}")
    out.append("};")
    out.append("const bool FONT_HALF_PRESENT[256] = {")
    for i in range(0, 256, 16):
        out.append("    " + ", ".join("true" if p else "false" for p in half_present[i : i + 16]) + ",")
    out.append("};")
    out.append("")
    out.append("// The two-byte codes, sorted by Shift-JIS code.")
    out.append(f"const int FONT_WIDE_COUNT = {len(wide_glyphs)};")
    out.append(f"const std::uint16_t FONT_WIDE_CODES[{len(wide_glyphs)}] = {{")
    codes = [c for c, _ in wide_glyphs]
    for i in range(0, len(codes), 12):
        out.append("    " + ", ".join(f"0x{c:04X}" for c in codes[i : i + 12]) + ",")
    out.append("};")
    out.append("// 16 rows of 16 dots each, bit 15 the leftmost.")
    out.append(f"const std::uint16_t FONT_WIDE_ROWS[{len(wide_glyphs)}][16] = {{")
    for code, rows in wide_glyphs:
        out.append("    {" + ",".join(f"0x{r:04X}" for r in rows) + f"}}, // 0x{code:04X}")
    out.append("};")
    output.write_text("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
