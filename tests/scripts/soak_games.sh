#!/usr/bin/env bash
# Soak: random keys through long games of one and of eight players, every invariant checked at
# every key (q7-soak), and random key scripts piped through q7-sim, whose output must stay
# whole screens. The size keeps the suite quick; more by the environment:
#
#   Q7_SOAK_KEYS=1000000 Q7_SOAK_SEED=5 scripts/test
#   (or: BUILD_DIR/q7-soak --keys 1000000 --players 8 --seed 5)
set -euo pipefail
build=$(cd "${1:?usage: $0 BUILD_DIR}" && pwd)
keys=${Q7_SOAK_KEYS:-50000}
seed=${Q7_SOAK_SEED:-7}
sim_keys=${Q7_SOAK_SIM_KEYS:-20000}

fail() {
    echo "FAIL: $*" >&2
    exit 1
}
command -v python3 >/dev/null || fail "python3 is needed to write and read the q7-sim scripts"
[ -x "$build/q7-soak" ] || fail "$build/q7-soak is not built"
[ -x "$build/q7-sim" ] || fail "$build/q7-sim is not built"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

for players in 1 8; do
    TMPDIR=$work "$build/q7-soak" --keys "$keys" --players "$players" --seed "$seed" ||
        fail "q7-soak --players $players --seed $seed"
done

# A q7-sim script of random keys as a player hammering the keyboard would press them, with
# waits now and then; the quit question is never answered yes, so the game runs long.
cat >"$work/keys.py" <<'EOF'
import random, sys
count, seed = int(sys.argv[1]), int(sys.argv[2])
rng = random.Random(seed)
common = list("0123456789") + ["ENTER"] * 4 + ["SPACE"] * 4 + ["BS"]
named = ["PERIOD", "ESC", "TAB", "HELP", "UP", "DOWN", "LEFT", "RIGHT", "HOME", "SHIFT+HOME", "ROLLUP",
         "ROLLDOWN", "INS", "DEL"] + ["F%d" % n for n in range(1, 11)] + \
        ["SHIFT+F%d" % n for n in range(1, 11)]
after_escape = False
for _ in range(count):
    roll = rng.random()
    if roll < 0.80:
        key = rng.choice(common)
    elif roll < 0.90:
        key = rng.choice(named)
    elif roll < 0.95:
        print("wait %d" % rng.randrange(0, 3000))
        key = "SPACE"
    else:
        key = "0x%02X" % rng.randrange(0, 256)
    if after_escape and key in ("ENTER", "0x0D"):
        key = "SPACE"
    after_escape = key in ("ESC", "0x1B")
    print("key " + key)
    if rng.random() < 0.01:
        print("screen")
EOF

# Every screen q7-sim prints: a header, then 25 rows of 80 columns (a two-byte character is
# two columns; a replacement glyph may stand for one byte or two).
cat >"$work/screens.py" <<'EOF'
import sys
text = open(sys.argv[1], encoding="utf-8", errors="strict").read()
lines = text.split("\n")
if lines and lines[-1] == "":
    lines.pop()
def width(ch):
    c = ord(ch)
    if c < 0x80 or 0xFF61 <= c <= 0xFF9F or 0x2400 <= c <= 0x2421 or c in (0xA5, 0x203E):
        return 1, 1
    if c == 0xFFFD:
        return 1, 2
    return 2, 2
screens = 0
i = 0
while i < len(lines):
    if not lines[i].startswith("--- screen at "):
        sys.exit("line %d: not a screen header: %r" % (i + 1, lines[i][:80]))
    rows = lines[i + 1:i + 26]
    if len(rows) != 25:
        sys.exit("screen at line %d: %d rows" % (i + 1, len(rows)))
    for n, row in enumerate(rows):
        low = sum(width(ch)[0] for ch in row)
        high = sum(width(ch)[1] for ch in row)
        if not low <= 80 <= high:
            sys.exit("screen at line %d, row %d: %d..%d columns: %r" % (i + 1, n + 1, low, high, row))
        if any(ord(ch) < 0x20 or ord(ch) == 0x7F for ch in row):
            sys.exit("screen at line %d, row %d: a control byte reaches the output" % (i + 1, n + 1))
    screens += 1
    i += 26
if screens == 0:
    sys.exit("no screen at all")
print(screens)
EOF

sim() {
    python3 "$work/keys.py" "$sim_keys" "$seed" >"$work/script"
    local status=0 screens
    "$build/q7-sim" --script "$work/script" -- "$@" >"$work/out" 2>"$work/err" || status=$?
    [ "$status" = 1 ] || [ "$status" = 3 ] ||
        fail "q7-sim $* with $sim_keys random keys: exit status $status: $(head -3 "$work/err")"
    screens=$(python3 "$work/screens.py" "$work/out") ||
        fail "q7-sim $*: malformed output: $screens"
    echo "q7-sim ${*:-(one player)}: $sim_keys keys, status $status, $screens screens, all whole"
}
sim
sim P1 P2 P3 P4 P5 P6 P7 P8
sim 8 # names asked for first
echo PASS
