#!/usr/bin/env python3
"""Writes po/q7.pot, the template of every text the game writes, from the game's sources.

    scripts/make_pot.py [OUT]     (default: po/q7.pot beside this script's folder)

The game's texts are its "..."_sj literals (adjacent literals joined, as the compiler joins
them). Each becomes the text as a player sees and the PC's voice device hears it: escape
sequences dropped, a line break or a cursor move standing as one blank, blanks folded and
trimmed, the PC's own line-drawing bytes left out. A literal that breaks its line becomes one
entry per line. printf directives stay as they are (%d, %.0f, %s): they are the numbers and
names a text is given, marked c-format so that msgfmt --check holds each translation to them.
Texts without a letter (ring numbers, arrows, the ball) are not texts to translate. The
players' default and random names are entries too, marked as names: the game says them when a
player takes one, and a catalogue keeps them as they are or glosses them.
"""
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
FOLDERS = ["game", "wheel", "players", "goals"]
# Initialisers that hold players' names.
NAME_TABLES = re.compile(r"\b(DEFAULT_NAMES|random_name_pool)\b[^;]*=\s*\{")

# The final bytes of the console's sequences that move the cursor: where they stand, what
# follows is heard after a blank.
CURSOR_MOVES = set("ABCDEFGHfd")


def literals(source):
    """Yields (line, bytes, is_name) for each group of adjacent string literals ending in _sj."""
    i, n, line = 0, len(source), 1
    group, group_line, in_names = None, 0, False
    while i < n:
        c = source[i]
        if c == "\n":
            line += 1
            i += 1
        elif source.startswith("//", i):
            i = source.find("\n", i)
            i = n if i < 0 else i
        elif source.startswith("/*", i):
            end = source.find("*/", i + 2)
            line += source.count("\n", i, end)
            i = end + 2
        elif c == "'":
            j = i + 1
            while source[j] != "'":
                j += 2 if source[j] == "\\" else 1
            i = j + 1
        elif c == '"':
            value, i = string_literal(source, i)
            if group is None:
                group, group_line = b"", line
            group += value
            if source.startswith("_sj", i):
                i += 3
                yield group_line, group, in_names
                group = None
        else:
            if not c.isspace():
                group = None
                m = NAME_TABLES.match(source, i)
                if m:
                    in_names = True
                    i = m.end()
                    continue
                if c == ";":
                    in_names = False
            i += 1


def string_literal(source, i):
    """The bytes of the literal that starts at source[i], and where it ends."""
    out = bytearray()
    i += 1
    while source[i] != '"':
        if source[i] == "\\":
            kind = source[i + 1]
            if kind == "x":
                m = re.match(r"[0-9a-fA-F]+", source[i + 2:])
                out.append(int(m.group(0), 16))
                i += 2 + len(m.group(0))
                continue
            simple = {"n": b"\n", "r": b"\r", "t": b"\t", "\\": b"\\", '"': b'"', "'": b"'",
                      "0": b"\0"}
            out += simple[kind]
            i += 2
        else:
            out += source[i].encode("utf-8")
            i += 1
    return bytes(out), i + 1


def heard_lines(value):
    """The literal's text as shown and heard: one string per line."""
    lines, current, i = [], [], 0
    while i < len(value):
        b = value[i]
        if b == 0x1B and i + 1 < len(value) and value[i + 1] == ord("["):
            j = i + 2
            while j < len(value) and not (0x40 <= value[j] <= 0x7E):
                j += 1
            if j < len(value) and chr(value[j]) in CURSOR_MOVES:
                current.append(" ")
            i = j + 1
        elif b in (0x0A, 0x0D):
            lines.append("".join(current))
            current = []
            i += 1
        elif 0x80 <= b <= 0xBF or (0x81 <= b <= 0x9F and i + 1 < len(value)
                                   and 0x80 <= value[i + 1] <= 0xBF and value[i] == 0x86):
            # A Shift-JIS code written as escapes (the PC's line drawing): not a text.
            i += 1
        elif b < 0x20:
            i += 1
        else:
            length = 1 if b < 0x80 else 2 if b < 0xE0 else 3 if b < 0xF0 else 4
            current.append(value[i:i + length].decode("utf-8"))
            i += length
    lines.append("".join(current))
    return [" ".join(line.split(" ")).strip() for line in lines]


def fold(text):
    return re.sub(r" +", " ", text).strip()


def is_text(text):
    without_directives = re.sub(r"%[-+ #0']*[0-9]*(\.[0-9]+)?[a-z]", "", text)
    return any(ch.isalpha() for ch in without_directives)


def po_string(text):
    escaped = text.replace("\\", "\\\\").replace('"', '\\"')
    return '"' + escaped + '"'


def entries():
    """msgid: ([references], is_name) in the order the sources first write them."""
    found = {}
    for folder in FOLDERS:
        base = os.path.join(ROOT, folder)
        for name in sorted(os.listdir(base)):
            if not name.endswith((".cpp", ".h")):
                continue
            relative = folder + "/" + name
            with open(os.path.join(base, name), encoding="utf-8") as f:
                source = f.read()
            for line, value, is_name in literals(source):
                for text in heard_lines(value):
                    text = fold(text)
                    if text and is_text(text):
                        entry = found.setdefault(text, ([], is_name))
                        entry[0].append("%s:%d" % (relative, line))
    return found


HEADER = '''# The texts of Q7, as the game writes them (made by scripts/make_pot.py: do not edit).
# Copy it to po/LANG.po, fill in each msgstr, and build: the language is --lang LANG.
msgid ""
msgstr ""
"Project-Id-Version: q7\\n"
"Report-Msgid-Bugs-To: \\n"
"PO-Revision-Date: YEAR-MO-DA HO:MI+ZONE\\n"
"Last-Translator: FULL NAME <EMAIL@ADDRESS>\\n"
"Language-Team: LANGUAGE <LL@li.org>\\n"
"Language: \\n"
"MIME-Version: 1.0\\n"
"Content-Type: text/plain; charset=UTF-8\\n"
"Content-Transfer-Encoding: 8bit\\n"
'''


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "po", "q7.pot")
    parts = [HEADER]
    for text, (references, is_name) in entries().items():
        parts.append("\n")
        if is_name:
            parts.append("#. A player's name: kept as it is, or glossed.\n")
        parts.append("#: " + " ".join(references) + "\n")
        if "%" in text and not is_name:
            parts.append("#, c-format\n")
        parts.append("msgid " + po_string(text) + "\nmsgstr \"\"\n")
    with open(out, "w", encoding="utf-8") as f:
        f.write("".join(parts))


if __name__ == "__main__":
    main()
