# Helpers for the scripted runs of q7 in tmux, sourced by tests/scripts/terminal_*.sh.
#
# Each script gets the build folder as $1, runs q7 in a tmux server of its own (killed at the
# end), polls the pane instead of sleeping for fixed times, and skips (exit 0) without tmux.

set -u
source "$(dirname "${BASH_SOURCE[0]}")/process_lib.bash"
build=${1:?usage: $0 BUILD_DIR}
q7=$build/q7
if ! command -v tmux >/dev/null 2>&1; then
    echo "SKIP: tmux is not installed"
    exit 0
fi
if [ ! -x "$q7" ]; then
    echo "SKIP: $q7 is not built"
    exit 0
fi
work=$(mktemp -d)
socket=q7-test-$$-0
tm() { tmux -L "$socket" "$@"; }
cleanup() {
    tm kill-server >/dev/null 2>&1
    rm -rf "$work"
}
trap cleanup EXIT

capture() { tm capture-pane -p -t t >"$work/screen" 2>/dev/null; }

fail() {
    echo "FAIL: $*"
    echo "--- the pane:"
    tm capture-pane -p -t t 2>/dev/null
    exit 1
}

# wait_for TEXT [SECONDS]: polls the pane until it shows TEXT.
wait_for() {
    local text=$1 limit=${2:-20} i
    for ((i = 0; i < limit * 20; i++)); do
        capture && grep -qF -- "$text" "$work/screen" && return 0
        sleep 0.05
    done
    return 1
}

# wait_file FILE [SECONDS]: polls until FILE exists and is not empty.
wait_file() {
    local file=$1 limit=${2:-20} i
    for ((i = 0; i < limit * 20; i++)); do
        [ -s "$file" ] && return 0
        sleep 0.05
    done
    return 1
}

# shell COLUMNS ROWS: a fresh tmux server with a plain interactive shell of that size.
shell() {
    # A new server each time: a server being killed may still hold its socket.
    tm kill-server >/dev/null 2>&1
    servers=$((${servers:-0} + 1))
    socket=q7-test-$$-$servers
    # A server that gives no prompt (a loaded machine, a server that failed to start) is
    # replaced by a fresh one, twice at most.
    local attempt
    for attempt in 1 2 3; do
        if tm -f /dev/null new-session -d -s t -x "$1" -y "$2" \
            "env PS1='$ ' bash --norc --noprofile"; then
            tm set-option -g status off >/dev/null
            wait_for '$' 20 && return 0
        fi
        tm kill-server >/dev/null 2>&1
        servers=$((servers + 1))
        socket=q7-test-$$-$servers
    done
    fail "tmux gave no shell prompt in 3 tries"
}

# run_q7 ARGS...: starts q7 from the shell, keeping its pid, its exit status and the terminal
# settings before and after in files.
run_q7() {
    rm -f "$work/pid" "$work/rc" "$work/before" "$work/after"
    local args="" a
    for a in "$@"; do args+=" '$a'"; done
    # In a subshell, so that Ctrl-Z stops the whole line and fg goes on with it. The subshell
    # outlives Ctrl-\ (which the whole line gets) to write down how q7 ended; q7 itself
    # starts with SIGQUIT as it would from the shell.
    tm send-keys -t t "(trap : QUIT; stty -a >$work/before; sh -c 'echo \$\$ >$work/pid; exec $q7$args'; echo \$? >$work/rc; stty -a >$work/after)" Enter
    wait_file "$work/pid" 10 || fail "q7 did not start"
}

# The end of q7: its status, the terminal settings as before, the cursor visible, the normal
# screen back.
expect_ended() {
    local want=$1 what=$2
    wait_file "$work/rc" 20 || fail "$what: q7 did not end"
    wait_file "$work/after" 5 || fail "$what: no stty after"
    [ "$(cat "$work/rc")" = "$want" ] || fail "$what: exit status $(cat "$work/rc"), want $want"
    # The size is the terminal's own business (a test may resize it).
    sed -i 's/rows [0-9]*; columns [0-9]*;//' "$work/before" "$work/after"
    diff "$work/before" "$work/after" >/dev/null || fail "$what: stty -a differs: $(diff "$work/before" "$work/after")"
    [ "$(tm display -p -t t '#{cursor_flag}')" = 1 ] || fail "$what: cursor hidden"
    [ "$(tm display -p -t t '#{alternate_on}')" = 0 ] || fail "$what: still on the alternate screen"
}

# at_column ROW COLUMN TEXT: the pane shows TEXT from that column of that row, each character
# in the column the game put it: ASCII and half-width katakana one column, every other
# character two, its second column blank on a terminal that draws it one column wide.
at_column() {
    capture
    seen_at_column "$@"
}

# seen_at_column ROW COLUMN TEXT: the same, on the pane as it was last captured (a screen that
# stands only a moment is checked whole on the one capture that found it).
seen_at_column() {
    if ! command -v python3 >/dev/null 2>&1; then
        grep -qF -- "$3" "$work/screen"
        return
    fi
    python3 - "$work/screen" "$1" "$2" "$3" <<'EOF'
import sys, unicodedata
screen, row, column, text = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
lines = open(screen, encoding="utf-8").read().split("\n")
line = lines[row - 1] if row <= len(lines) else ""
cells = []  # one entry per column of the pane: its character, "" for a right half
for ch in line:
    cells.append(ch)
    if unicodedata.east_asian_width(ch) in "WF":
        cells.append("")
cells += [" "] * (column + 2 * len(text))
at = column - 1
for ch in text:
    one = ord(ch) < 0x80 or 0xFF61 <= ord(ch) <= 0xFF9F
    if cells[at] != ch or (not one and cells[at + 1] not in ("", " ")):
        print(f"row {row} column {column}: want {text!r}, shows {''.join(cells[column - 1:at + 2])!r}")
        sys.exit(1)
    at += 1 if one else 2
EOF
}

# at_cells ROW COLUMN TEXT: the pane shows TEXT from that column of that row, cell by cell as
# the pane holds it: wide and full-width characters two columns, every other one one.
at_cells() {
    capture
    if ! command -v python3 >/dev/null 2>&1; then
        grep -qF -- "$3" "$work/screen"
        return
    fi
    python3 - "$work/screen" "$1" "$2" "$3" <<'EOF'
import sys, unicodedata
screen, row, column, text = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
lines = open(screen, encoding="utf-8").read().split("\n")
line = lines[row - 1] if row <= len(lines) else ""
def cells_of(s):
    cells = []
    for ch in s:
        cells.append(ch)
        if unicodedata.east_asian_width(ch) in "WF":
            cells.append("")
    return cells
cells, want = cells_of(line), cells_of(text)
cells += [" "] * (column + len(want))
shown = cells[column - 1:column - 1 + len(want)]
if shown != want:
    print(f"row {row} column {column}: want {text!r}, shows {''.join(shown)!r}")
    sys.exit(1)
EOF
}

# wait_gone TEXT [SECONDS]: polls the pane until it no longer shows TEXT.
wait_gone() {
    local text=$1 limit=${2:-20} i
    for ((i = 0; i < limit * 20; i++)); do
        capture && ! grep -qF -- "$text" "$work/screen" && return 0
        sleep 0.05
    done
    return 1
}

# panic_round_trip: at a bet prompt, End (the PC's HELP) hides the game behind the panic page
# and End again brings it back.
panic_round_trip() {
    tm send-keys -t t End
    wait_gone "賭けますか" 5 || fail "End did not bring up the panic page"
    tm send-keys -t t End
    wait_for "賭けますか" 5 || fail "End again did not bring the game back"
}

# bet_and_spin SECONDS: at a bet prompt, a bet on 5 at the default stake, the ball set running
# and, after SECONDS of its free run, stopped; the caller waits for what comes of it.
bet_and_spin() {
    tm send-keys -t t 5 Enter
    wait_for "いくら賭けますか" 5 || fail "no stake prompt"
    tm send-keys -t t Enter
    wait_for "スペースキーで" 5 || fail "no start prompt"
    tm send-keys -t t Space
    wait_gone "・・" 5 || fail "the ball did not start"
    sleep "$1"
    tm send-keys -t t Space
}

# wait_unless_ended TEXT [SECONDS]: polls until the pane shows TEXT (0) or q7 has ended (1).
wait_unless_ended() {
    local text=$1 limit=${2:-20} i
    for ((i = 0; i < limit * 20; i++)); do
        capture && grep -qF -- "$text" "$work/screen" && return 0
        [ -s "$work/rc" ] && return 1
        sleep 0.05
    done
    return 1
}

# colours_at ROW COLUMN: the foreground and background of that cell of the pane, as
# "FG BG" in the pane's own numbers (a 256-colour index, or "default"), read from
# `capture-pane -e` (whose colours run on from line to line). Prints nothing without python3.
colours_at() {
    command -v python3 >/dev/null 2>&1 || return 0
    tm capture-pane -e -N -p -t t >"$work/screen-e" 2>/dev/null
    python3 - "$work/screen-e" "$1" "$2" <<'EOF'
import re, sys, unicodedata
screen, row, column = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
lines = open(screen, encoding="utf-8").read().split("\n")
colours = {"fg": "default", "bg": "default"}

def sgr(params):
    p = [int(x) if x else 0 for x in params.split(";")]
    i = 0
    while i < len(p):
        n = p[i]
        if n == 0:
            colours.update(fg="default", bg="default")
        elif n in (38, 48) and i + 2 < len(p) and p[i + 1] == 5:
            colours["fg" if n == 38 else "bg"] = str(p[i + 2])
            i += 2
        elif 30 <= n <= 37 or 90 <= n <= 97:
            colours["fg"] = str(n - 30 if n < 90 else n - 82)
        elif 40 <= n <= 47 or 100 <= n <= 107:
            colours["bg"] = str(n - 40 if n < 100 else n - 92)
        elif n in (39, 49):
            colours["fg" if n == 39 else "bg"] = "default"
        i += 1

cells = []
for line in lines[:row]:
    cells = []
    at = 0
    while at < len(line):
        m = re.match(r"\x1b\[([0-9;]*)m", line[at:])
        if m:
            sgr(m.group(1))
            at += m.end()
            continue
        cell = (colours["fg"], colours["bg"])
        cells.append(cell)
        if unicodedata.east_asian_width(line[at]) in "WF":
            cells.append(cell)
        at += 1
# Past the end of what the pane holds, the row is blank in the terminal's own colours.
print(*(cells[column - 1] if column <= len(cells) else ("default", "default")))
EOF
}

# same_screen PANE_FILE SIM_OUTPUT N: the N-th screen q7-sim printed (from 1; 0 for the last) holds
# the glyphs the pane showed, row by row. The terminal draws line drawing and ambiguous glyphs
# with fillers of its own, so blanks and line drawing are left out of the comparison.
same_screen() {
    python3 - "$@" <<'PY'
import sys
pane_file, sim_file, n = sys.argv[1], sys.argv[2], int(sys.argv[3])
pane = open(pane_file, encoding="utf-8").read().split("\n")[:25]
lines = open(sim_file, encoding="utf-8").read().split("\n")
starts = [i for i, l in enumerate(lines) if l.startswith("--- screen at ")]
if not starts:
    sys.exit("q7-sim printed no screen")
start = starts[n - 1] if n > 0 else starts[-1]
rows = lines[start + 1:start + 26]
glyphs = lambda s: "".join(c for c in s if c != " " and not 0x2500 <= ord(c) <= 0x257F)
for r, (want, got) in enumerate(zip(rows, pane), 1):
    if glyphs(want) != glyphs(got):
        sys.exit(f"row {r}: q7-sim shows {want.rstrip()!r}, the pane {got.rstrip()!r}")
PY
}
