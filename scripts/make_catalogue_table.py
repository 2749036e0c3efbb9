#!/usr/bin/env python3
"""Turns compiled catalogues (msgfmt's .mo files) into the C++ table the programs carry.

    scripts/make_catalogue_table.py OUT.cpp NAME=FILE.mo ...

Each NAME is a form of the game's texts (po/NAME.po: "en" for English); its entries are the
catalogue's translated ones, the header left out, in msgid order.
"""
import struct
import sys


def read_mo(path):
    with open(path, "rb") as f:
        data = f.read()
    magic = struct.unpack("<I", data[:4])[0]
    order = "<" if magic == 0x950412DE else ">"
    if struct.unpack(order + "I", data[:4])[0] != 0x950412DE:
        sys.exit("%s: not a compiled catalogue" % path)
    count, originals, translations = struct.unpack(order + "III", data[8:20])

    def string(table, k):
        length, offset = struct.unpack(order + "II", data[table + 8 * k:table + 8 * k + 8])
        return data[offset:offset + length]

    pairs = []
    for k in range(count):
        msgid, msgstr = string(originals, k), string(translations, k)
        if not msgid or b"\0" in msgid:
            continue  # the header; plural forms, which no text of the game has
        msgid = msgid.split(b"\x04")[-1]  # a context, were there one, does not matter here
        pairs.append((msgid, msgstr))
    return pairs


def c_string(raw):
    out = []
    for b in raw:
        if 0x20 <= b < 0x7F and b not in (0x22, 0x5C, 0x3F):
            out.append(chr(b))
        else:
            out.append("\\%03o" % b)
    return '"' + "".join(out) + '"'


def main():
    out_path, forms = sys.argv[1], sys.argv[2:]
    lines = ["// Made by scripts/make_catalogue_table.py from po/*.po: do not edit.",
             '#include "hosts/catalogue/catalogue_table.h"', "", "namespace {"]
    names = []
    for k, form in enumerate(forms):
        name, path = form.split("=", 1)
        names.append(name)
        lines.append("constexpr CatalogueEntry FORM_%d[] = {" % k)
        for msgid, msgstr in read_mo(path):
            lines.append("    {%s, %s}," % (c_string(msgid), c_string(msgstr)))
        lines.append("    {nullptr, nullptr},")
        lines.append("};")
    lines.append("} // namespace")
    lines.append("")
    lines.append("const CatalogueTable CATALOGUE_TABLES[] = {")
    for k, name in enumerate(names):
        lines.append("    {%s, FORM_%d}," % (c_string(name.encode()), k))
    lines.append("    {nullptr, nullptr},")
    lines.append("};")
    with open(out_path, "w", encoding="ascii") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
