#!/usr/bin/env bash
# Orca, with speech-dispatcher and espeak-ng, reading q7 played in xfce4-terminal: how many of
# the round's utterances Orca spoke, and how many of its speeches were ring lines. Not a test
# (Orca's timing and verbosity are its own); run by hand:
#
#   bench/orca_terminal.sh BUILD_DIR [Q7_BINARY]
#
# Everything is private to the run: an Xvfb display, a session bus with the accessibility bus,
# a speech-dispatcher on a socket of its own whose sound goes into a file (ALSA's file plugin),
# Orca's debug log for what it said. The game's own utterances of the same round come from
# q7 --speak, sent to the stand-in speech service of the tests. One round: a bet on 5, the
# default stake, the ball started and stopped, the retry prompt, ESC and RETURN.
set -u
build=$(cd "${1:?usage: $0 BUILD_DIR [Q7_BINARY]}" && pwd)
q7=${2:-$build/q7}
here=$(cd "$(dirname "$0")" && pwd)
for tool in Xvfb xdotool orca xfce4-terminal dbus-launch speech-dispatcher espeak-ng python3 gsettings; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "orca_terminal: $tool is not installed (Debian: orca xfce4-terminal dbus-x11" \
            "speech-dispatcher speech-dispatcher-espeak-ng espeak-ng xvfb xdotool)" >&2
        exit 2
    fi
done
work=$(mktemp -d)
pids=()
cleanup() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
    [ -s "$work/sd.pid" ] && kill "$(cat "$work/sd.pid")" 2>/dev/null
    [ -n "${DBUS_SESSION_BUS_PID:-}" ] && kill "$DBUS_SESSION_BUS_PID" 2>/dev/null
    wait 2>/dev/null
    [ -n "${KEEP:-}" ] && echo "kept $work" >&2 || rm -rf "$work"
}
trap cleanup EXIT
die() {
    echo "orca_terminal: $*" >&2
    exit 1
}

export HOME=$work/home
mkdir -p "$HOME" "$work/log"
# Q7_XDISPLAY names the display on a machine shared by several people.
if [ -n "${Q7_XDISPLAY:-}" ]; then
    Xvfb ":$Q7_XDISPLAY" -screen 0 1280x1024x24 -nolisten tcp 2>"$work/xvfb.log" &
    for _ in $(seq 100); do
        [ -e "/tmp/.X11-unix/X$Q7_XDISPLAY" ] && break
        sleep 0.1
    done
    [ -e "/tmp/.X11-unix/X$Q7_XDISPLAY" ] && echo "$Q7_XDISPLAY" >"$work/display"
else
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
fi
pids+=($!)
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
done
[ -s "$work/display" ] || die "Xvfb did not start"
export DISPLAY=:$(head -1 "$work/display")
eval "$(dbus-launch --sh-syntax)"
gsettings set org.gnome.desktop.interface toolkit-accessibility true
gsettings set org.gnome.desktop.a11y.applications screen-reader-enabled true

# The speech service Orca speaks through, its sound going nowhere (libao's null driver: ALSA's
# file plugin over its null device was seen writing without end under Orca's many stops).
cp -r /etc/speech-dispatcher "$work/conf"
sed -i 's/^#\? *AudioOutputMethod .*/AudioOutputMethod "libao"/' "$work/conf/speechd.conf"
echo "default_driver=null" >"$HOME/.libao"
speech-dispatcher --communication-method unix_socket --socket-path "$work/sd.sock" \
    -C "$work/conf" -L "$work/log" --pid-file "$work/sd.pid" -t 300 -l 1 >"$work/sd.out" 2>&1 &
# The socket's file is there from the bind, a moment before the service listens: it is taken
# once a connection is.
for _ in $(seq 100); do
    python3 -c 'import socket, sys
s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
s.settimeout(2)
s.connect(sys.argv[1])' "$work/sd.sock" 2>/dev/null && break
    sleep 0.1
done
[ -S "$work/sd.sock" ] || die "speech-dispatcher did not start"

# Orca's debug log, written a line at a time so that nothing waits in a buffer at the end.
sed 's|open(args.debug_file, .w.)|open(args.debug_file, "w", 1)|' "$(command -v orca)" >"$work/orca-lines"
# Orca is the system's Python program, whatever python3 comes first on PATH.
SPEECHD_ADDRESS=unix_socket:$work/sd.sock /usr/bin/python3 "$work/orca-lines" --replace \
    --debug-file="$work/orca.log" >"$work/orca.out" 2>&1 &
pids+=($!)
sleep 5

# The game's own utterances, to the stand-in.
python3 "$here/../tests/scripts/ssip_standin.py" "$work/game.sock" "$work/game.log" 20 &
pids+=($!)
for _ in $(seq 100); do
    [ -S "$work/game.sock" ] && break
    sleep 0.05
done
LANG=C.UTF-8 SPEECHD_ADDRESS=unix_socket:$work/game.sock xfce4-terminal --disable-server \
    --geometry=80x25 --title=Q7-ORCA -x "$q7" --speak --transcript "$work/said.txt" >"$work/term.out" 2>&1 &
pids+=($!)
window=$(timeout 20 xdotool search --sync --name '^Q7-ORCA$' 2>/dev/null | head -1)
[ -n "$window" ] || die "no terminal window"
said() { grep -q "^SPEAK $1" "$work/game.log" 2>/dev/null; }
wait_said() {
    for _ in $(seq 300); do
        said "$1" && return 0
        sleep 0.1
    done
    die "the game never said $1"
}
# Keys to the focused window, as typed: events sent to a window are marked as sent, and Orca
# follows only the real focus.
key() { xdotool key "$@"; }
xdotool windowfocus --sync "$window"
wait_said "ゾルヴェイン"
sleep 2
xdotool type 5
key Return
wait_said "いくら"
sleep 2
key Return
wait_said "もちきん 1000えん"
sleep 2
key space
sleep 1.5
key space
wait_said "けっかは"
sleep 6
key Escape
wait_said "しゅうりょう しても よろしいですか"
sleep 4
key Return
sleep 3

# The game's utterances as the screen shows them (the voice is given their kana readings):
# q7's transcript, written as the game ends.
for _ in $(seq 50); do
    [ -s "$work/said.txt" ] && break
    sleep 0.1
done
python3 - "$work/said.txt" "$work/orca.log" <<'PY'
import re, sys, unicodedata
def norm(s):
    return re.sub(r"\s+", "", unicodedata.normalize("NFKC", s))
game = [l.rstrip("\n").split(" ", 2)[2] for l in open(sys.argv[1], encoding="utf-8") if l.count(" ") >= 2]
# An entry of the debug log may run over several lines: up to the quote before its voice.
log = open(sys.argv[2], encoding="utf-8", errors="replace").read()
spoken = re.findall(r"SPEECH OUTPUT: '(.*?)' ?\[?\{'established'", log, re.S)
ring = [s for s in spoken if re.search(r"[○●◎]|circle|bullseye", s)]
said = [norm(s) for s in spoken]
# A number alone (a typed digit, the slowing ball's) counts only as a whole speech of its own;
# the number window's digits in a ring line are not the game saying it.
def heard(u):
    n = norm(u)
    if n.isdigit():
        return n in said
    return any(n in s for s in said)
found = [u for u in game if heard(u)]
print("round utterances: %d" % len(game))
print("spoken by Orca:   %d" % len(found))
print("Orca speeches:    %d, of them ring lines: %d" % (len(spoken), len(ring)))
for u in game:
    print("  %s %s" % ("+" if u in found else "-", u))
PY
