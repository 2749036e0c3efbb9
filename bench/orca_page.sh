#!/usr/bin/env bash
# The web page as a blind player hears it: Orca, with speech-dispatcher and espeak-ng, reading
# the page in Chromium while a round is played from the keyboard. Reports how many of the
# utterances the page put in its live region Orca spoke, in order, and how many ring lines (or
# other rows of the screen) it read. A benchmark, not a test: it needs a desktop's worth of
# programs and takes a minute.
#
#   bench/orca_page.sh [PAGE_DIR]
#
# PAGE_DIR is the built page (build/web/page, made by the tests, or build-web/ of scripts/web).
# Everything runs on a private X server, session bus and accessibility bus; the speech service
# is a private speech-dispatcher whose sound goes into a file. Keeps its folder (Orca's debug
# log, Orca's speech, the sound) and names it at the end.
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
page=${1:-$root/build/web/page}
[ -f "$page/index.html" ] || { echo "no page in $page: run scripts/web or the web tests first"; exit 2; }
for tool in orca chromium Xvfb xdotool dbus-run-session speech-dispatcher espeak-ng gsettings; do
    command -v "$tool" >/dev/null 2>&1 || { echo "$tool is not installed"; exit 2; }
done
for file in /usr/libexec/at-spi-bus-launcher /usr/lib/speech-dispatcher-modules/sd_espeak-ng; do
    [ -x "$file" ] || { echo "$file is not installed"; exit 2; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/q7-orca-page.XXXXXX")
export HOME=$work/home XDG_RUNTIME_DIR=$work/run
mkdir -p "$HOME" "$work/log" && mkdir -m 700 "$XDG_RUNTIME_DIR"
source "$(dirname "$0")/../tests/scripts/speech_lib.bash"
pids=()
stop() {
    local pid
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
    [ -s "$work/sd.pid" ] && kill "$(cat "$work/sd.pid")" 2>/dev/null
}
trap stop EXIT

# The X server and the page's server, each on a number of its own.
# Q7_XDISPLAY and Q7_PORT name them on a machine shared by several people.
display=${Q7_XDISPLAY:-$((90 + $$ % 100))}
while [ -z "${Q7_XDISPLAY:-}" ] && [ -e "/tmp/.X11-unix/X$display" ]; do display=$((display + 1)); done
Xvfb ":$display" -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.out" 2>&1 &
pids+=($!)
export DISPLAY=:$display
port=${Q7_PORT:-$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')}
(cd "$page" && exec python3 -m http.server "$port" --bind 127.0.0.1 >/dev/null 2>&1) &
pids+=($!)

# speech-dispatcher with espeak-ng, its sound through ALSA's file plugin into a file.
start_speech_dispatcher 300 || { echo "speech-dispatcher did not start: $(tail -5 "$work/sd.out")"; exit 1; }
export SPEECHD_ADDRESS=unix_socket:$work/sd.sock

# Orca writes its debug log through a buffer; a line a write, so that nothing is lost when it
# is stopped.
sed 's|open(args.debug_file, .w.)|open(args.debug_file, "w", 1)|' "$(command -v orca)" >"$work/orca-lines"
sleep 1

export WORK=$work PORT=$port
dbus-run-session -- bash -c '
    export GTK_MODULES=gail:atk-bridge ACCESSIBILITY_ENABLED=1
    /usr/libexec/at-spi-bus-launcher --launch-immediately &
    bus=$!
    sleep 1
    gsettings set org.gnome.desktop.a11y.applications screen-reader-enabled true
    /usr/bin/python3 "$WORK/orca-lines" --replace --debug-file="$WORK/orca.log" >"$WORK/orca.out" 2>&1 &
    orca=$!
    sleep 4
    chromium --force-renderer-accessibility --no-first-run --no-default-browser-check \
        --disable-gpu --no-sandbox --user-data-dir="$WORK/chromium" --window-size=1280,1000 \
        "http://127.0.0.1:$PORT/" >"$WORK/chromium.out" 2>&1 &
    browser=$!
    sleep 10
    # The keys to the game (a click on the screen), then a round: a bet on 7 at 100 yen, the
    # ball started and stopped, its slowing and the result heard out.
    xdotool mousemove 640 300 click 1
    sleep 1
    xdotool type --delay 200 7; xdotool key Return; sleep 0.5; xdotool key Return; sleep 1
    xdotool key space; sleep 0.8; xdotool key space
    sleep 20
    kill $browser; sleep 1
    kill $orca; sleep 2; kill -9 $orca 2>/dev/null
    kill $bus
' >"$work/session.out" 2>&1
# What the session started and left behind (the accessibility bus, a speech service of its
# own) is known by this run's folder in its command line.
for pid in $(pgrep -f "$work"); do kill "$pid" 2>/dev/null; done

python3 - "$work/orca.log" <<'REPORT'
import re
import sys

log = open(sys.argv[1], encoding="utf-8", errors="replace").read()
offered = len(re.findall(r"EVENT MANAGER: object:children-changed:add for \[log \| What the game says\]", log))
spoken = re.findall(r"SPEECH OUTPUT: '(.*?)'\s?\{", log)
RING = re.compile("[○◎●└┘┌┐─│]")
utterances, ring, keys, other = [], [], [], []
for line in spoken:
    text = line.strip()
    if RING.search(text):
        ring.append(text)
    elif re.fullmatch(r"(?:\d|return|space|escape)", text) and line.endswith(" "):
        keys.append(text)  # Orca's echo of a key typed
    elif re.search(r"[ぁ-んァ-ン一-龥]|^\d+$", text):
        utterances.append(text)
    else:
        other.append(text)
print("Orca's speech: %d lines" % len(spoken))
print("  utterances of the game: %d (the page put %d in its live region)" % (len(utterances), offered))
for text in utterances:
    print("    " + text)
print("  ring lines: %d" % len(ring))
for text in ring:
    print("    " + text)
print("  keys echoed by Orca: %d (%s)" % (len(keys), " ".join(keys)))
print("  Orca's own (page, focus): %d (%s)" % (len(other), "; ".join(other)))
REPORT
echo "sound: $(stat -c %s "$work/sound.raw" 2>/dev/null || echo 0) bytes from espeak-ng"
echo "kept in $work"
