#!/usr/bin/env python3
"""Plays the same scripts through two q7-sim programs and says where their outputs differ.

    bench/compare_sim.py OLD_Q7SIM NEW_BUILD_DIR [--scripts N] [--suite DIR] [--jobs N]
    bench/compare_sim.py --capture BUILD_DIR DIR

Each script is played twice by each program: with --trace --speech --colours --wav --record
(and the proof files it writes, in a folder of its own) and with no option at all; the standard
output, standard error, exit status, WAV file, recording and proof files must be the same byte
for byte. The scripts are N random plays of q7-random-play (from NEW_BUILD_DIR; one to eight
players, bold and careful), the fuzz corpus (fuzz/corpus, turned into scripts) and, with
--suite, the scripts the test suite gave q7-sim.

--capture runs the q7-sim tests of BUILD_DIR's suite with a stand-in q7-sim that keeps each
script and the game's arguments in DIR (one folder a run), then puts the real program back.
"""
import argparse
import concurrent.futures
import hashlib
import os
import shutil
import subprocess
import sys
import tempfile

SOURCE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# Options of q7-sim that take a value, and the programmable keys by number.
VALUE_OPTIONS = {"--clock", "--script", "--wav", "--record", "--png", "--apng"}
PC_KEYS = ["F%d" % n for n in range(1, 11)] + ["SHIFT+F%d" % n for n in range(1, 11)] + [
    "ROLLUP", "ROLLDOWN", "INS", "DEL", "UP", "LEFT", "RIGHT", "DOWN", "HOME", "HELP",
    "SHIFT+HOME"]


def args_word(word: bytes) -> str:
    """One word of an args line, quoted as the script reader reads it."""
    plain = word and all(c > 0x20 and c not in (0x7F, 0x22, 0x5C) for c in word)
    if plain:
        return word.decode("utf-8", "surrogateescape")
    out = '"'
    for c in word:
        if c in (0x22, 0x5C):
            out += "\\" + chr(c)
        elif c < 0x20 or c == 0x7F:
            out += "\\x%02X" % c
        else:
            out += bytes([c]).decode("utf-8", "surrogateescape")
    return out + '"'


def corpus_script(data: bytes) -> bytes:
    """A fuzz input as the q7-sim script that plays the same game (fuzz/game_run.h)."""
    at = 0

    def next_byte():
        nonlocal at
        if at < len(data):
            at += 1
            return data[at - 1]
        return -1

    words = []
    count = next_byte()
    i = 0
    while count > 0 and i < count % 10:
        length = next_byte()
        if length < 0:
            break
        word = data[at:at + length % 24]
        at += len(word)
        words.append(word)
        i += 1
    lines = ["clock 2000-01-01 00:00:00 +0000", " ".join(["args"] + [args_word(w) for w in words])]
    wait = 0
    byte = next_byte()
    while byte >= 0:
        if byte == 0xFF:
            w = next_byte()
            wait += 10 * (0 if w < 0 else w)
        else:
            if wait:
                lines.append("wait %d" % wait)
            wait = 0
            if byte == 0xFE:
                n = next_byte()
                lines.append("key " + PC_KEYS[(0 if n < 0 else n) % 31])
            else:
                lines.append("key 0x%02X" % byte)
        byte = next_byte()
    if wait:
        lines.append("wait %d" % wait)
    return ("\n".join(lines) + "\n").encode("utf-8", "surrogateescape")


def read_capture(folder: str):
    """A captured run: its script and the words before it (the clock and the game's arguments)."""
    with open(os.path.join(folder, "argv"), "rb") as f:
        argv = [w for w in f.read().split(b"\0")[:-1]]
    script_path = os.path.join(folder, "script")
    if not os.path.exists(script_path):
        script_path = os.path.join(folder, "stdin")
    with open(script_path, "rb") as f:
        script = f.read()
    keep, i = [], 0
    while i < len(argv):
        word = argv[i].decode("utf-8", "surrogateescape")
        if word == "--":
            keep += argv[i:]
            break
        if not word.startswith("--"):
            keep += [b"--"] + argv[i:]
            break
        if word in VALUE_OPTIONS:
            if word == "--clock" and i + 1 < len(argv):
                keep += argv[i:i + 2]
            i += 2
            continue
        i += 1  # --trace, --colours, and anything unknown (a test of a bad option)
    return script, keep


def run_once(program, script, words, with_outputs):
    folder = tempfile.mkdtemp(prefix="q7-compare-")
    try:
        with open(os.path.join(folder, "script"), "wb") as f:
            f.write(script)
        options = []
        if with_outputs:
            options = ["--trace", "--speech", "--colours", "--wav", "out.wav", "--record",
                       "out.q7rec"]
        done = subprocess.run([program] + options + ["--script", "script"] + words, cwd=folder,
                              stdin=subprocess.DEVNULL, capture_output=True, timeout=600)
        files = {}
        for name in sorted(os.listdir(folder)):
            if name != "script":
                with open(os.path.join(folder, name), "rb") as f:
                    files[name] = hashlib.sha256(f.read()).hexdigest()
        return (done.returncode, hashlib.sha256(done.stdout).hexdigest(), done.stderr, files)
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def compare(case):
    name, script, words, old, new = case
    for with_outputs in (True, False):
        a = run_once(old, script, words, with_outputs)
        b = run_once(new, script, words, with_outputs)
        if a != b:
            what = [part for part, x, y in zip(("status", "stdout", "stderr", "files"), a, b)
                    if x != y]
            return "%s (%s): %s differ" % (name, "outputs" if with_outputs else "plain",
                                           ", ".join(what))
    return None


def capture(build, into):
    """Runs the suite's q7-sim tests with a stand-in that keeps what q7-sim was given."""
    real = os.path.abspath(os.path.join(build, "q7-sim"))
    kept = real + ".compared"
    os.makedirs(into, exist_ok=True)
    os.rename(real, kept)
    try:
        with open(real, "w") as f:
            f.write("""#!/bin/bash
d=$(mktemp -d %s/run.XXXXXX)
printf '%%s\\0' "$@" > "$d/argv"
previous=
for word in "$@"; do
    [ "$previous" = --script ] && cp -- "$word" "$d/script" 2>/dev/null
    previous=$word
done
if [ ! -e "$d/script" ]; then cat > "$d/stdin"; exec %s "$@" < "$d/stdin"; fi
exec %s "$@"
""" % (os.path.abspath(into), kept, kept))
        os.chmod(real, 0o755)
        subprocess.run(["ctest", "--test-dir", build, "-j4", "-R",
                        "Sim|sim|Record|record|LongGame|Hostile|replay|soak"],
                       stdout=subprocess.DEVNULL)
    finally:
        os.replace(kept, real)
    print("captured %d runs in %s" % (len(os.listdir(into)), into))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("old", nargs="?")
    parser.add_argument("new_build", nargs="?")
    parser.add_argument("--scripts", type=int, default=500)
    parser.add_argument("--suite")
    parser.add_argument("--jobs", type=int, default=4)
    parser.add_argument("--capture", nargs=2, metavar=("BUILD_DIR", "DIR"))
    options = parser.parse_args()
    if options.capture:
        return capture(*options.capture)
    if not options.old or not options.new_build:
        parser.error("OLD_Q7SIM and NEW_BUILD_DIR are needed")
    old = os.path.abspath(options.old)
    new = os.path.abspath(os.path.join(options.new_build, "q7-sim"))
    generator = os.path.join(options.new_build, "q7-random-play")

    cases, seen = [], set()

    def add(name, script, words=()):
        key = hashlib.sha256(script + b"\0" + b"\0".join(words)).digest()
        if key not in seen:
            seen.add(key)
            cases.append((name, script, [w.decode("utf-8", "surrogateescape") for w in words],
                          old, new))

    for seed in range(1, options.scripts + 1):
        players = (seed - 1) % 8 + 1
        command = [generator, "--seed", str(seed), "--players", str(players), "--rounds",
                   str(5 + seed * 7919 % 56)]
        if seed % 2:
            command.append("--bold")
        add("random play %d" % seed,
            subprocess.run(command, capture_output=True, check=True).stdout)
    corpus = os.path.join(SOURCE, "fuzz", "corpus")
    for entry in sorted(os.listdir(corpus)):
        with open(os.path.join(corpus, entry), "rb") as f:
            add("corpus " + entry, corpus_script(f.read()))
    if options.suite:
        for entry in sorted(os.listdir(options.suite)):
            script, words = read_capture(os.path.join(options.suite, entry))
            add("suite " + entry, script, words)

    failures = 0
    with concurrent.futures.ThreadPoolExecutor(max_workers=options.jobs) as pool:
        for result in pool.map(compare, cases):
            if result:
                failures += 1
                print(result)
    print("%d scripts compared, %d differ" % (len(cases), failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
