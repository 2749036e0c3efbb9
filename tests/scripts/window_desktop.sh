#!/usr/bin/env bash
# The window on a desktop, in a private Xvfb with no window manager: where no display is,
# --window says so and ends with status 2 rather than playing unseen; the window carries the
# game's icon; F11 lays the picture out for the whole screen (and back) though no window
# manager answers; the usage text stays in the window until a key.
set -u
build=$(cd "${1:?usage: $0 BUILD_DIR}" && pwd)
for tool in Xvfb xdotool xwd xprop xwininfo convert compare; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "SKIP: $tool is not installed"
        exit 0
    fi
done
work=$(mktemp -d)
xvfb_pid=
game_pid=
cleanup() {
    [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*"
    [ -s "$work/err" ] && { echo "--- q7's standard error:"; cat "$work/err"; }
    exit 1
}
export SDL_AUDIODRIVER=dummy
printf 'leak:libdbus-1.so\n' >"$work/lsan.supp"
export LSAN_OPTIONS="suppressions=$work/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

# --- No display at all: SDL's drivers that draw nowhere are not taken unasked. (The limit only
# tells a hang from an answer; the answer comes at once.)
env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER timeout 60 "$build/q7" --window \
    </dev/null >"$work/out" 2>"$work/err"
status=$?
[ "$status" = 2 ] || fail "no display: status $status, want 2 (124: it ran unseen)"
grep -q "^q7: cannot open a window: no display" "$work/err" || fail "no display: no message"
[ ! -s "$work/out" ] || fail "no display: something on standard output"

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
done
[ -s "$work/display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=:$(head -1 "$work/display")

find_window() {
    window=$(timeout 20 xdotool search --sync --name '^Q7$' 2>/dev/null | head -1)
    [ -n "$window" ] || fail "no window called Q7"
}
key() {
    xdotool windowfocus --sync "$window" 2>/dev/null
    xdotool key --clearmodifiers "$@"
}
# shows WANT.png X Y WHAT: polls screenshots of the window until the picture stands at X,Y
# in it (up to 30 s), black everywhere else.
shows() {
    local want=$1 x=$2 y=$3 what=$4 size differs
    for _ in $(seq 150); do
        if xwd -silent -id "$window" 2>/dev/null | convert xwd:- "$work/shot.png" 2>/dev/null; then
            size=$(convert "$work/shot.png" -format '%wx%h' info:)
            convert -size "$size" xc:black "$want" -geometry "+$x+$y" -composite "$work/want.png"
            differs=$(compare -metric AE "$work/shot.png" "$work/want.png" null: 2>&1)
            [ "$differs" = 0 ] && return 0
        fi
        kill -0 "$game_pid" 2>/dev/null || fail "q7 ended while waiting for $what"
        sleep 0.2
    done
    cp "$work/shot.png" "/tmp/q7-window-$what.png" 2>/dev/null
    fail "the window never showed $what ($differs dots differ; last screenshot /tmp/q7-window-$what.png)"
}

# --- The icon, and full screen without a window manager.
"$build/q7-sim" --png "$work/sim" </dev/null >/dev/null
prompt=$(ls "$work"/sim/*.png | tail -1)
(cd "$work" && exec "$build/q7" --window </dev/null >"$work/out" 2>"$work/err") &
game_pid=$!
find_window
# The icon's property holds the desktop icon, dot for dot (as ARGB numbers).
xprop -id "$window" -notype -f _NET_WM_ICON 32c _NET_WM_ICON | tr -d ' ' | cut -d= -f2 |
    tr ',' '\n' >"$work/icon.got"
icon=$(cd "$(dirname "$0")/../../desktop/icons" && pwd)/q7-48.png
{
    echo 48
    echo 48
    convert "$icon" -depth 8 rgba:- | od -An -v -tu1 -w4 |
        awk '{ printf "%.0f\n", $4 * 16777216 + $1 * 65536 + $2 * 256 + $3 }'
} >"$work/icon.want"
cmp -s "$work/icon.got" "$work/icon.want" ||
    fail "the window's icon is not the desktop's: $(head -c 80 "$work/icon.got" | tr '\n' ' ')"
shows "$prompt" 0 0 prompt
key F11
# 1024x768 takes the picture once, centred.
shows "$prompt" 192 184 "full screen"
geometry=$(xwininfo -id "$window" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h }')
[ "$geometry" = 1024x768 ] || fail "full screen: the window is $geometry"
key F11
shows "$prompt" 0 0 "the window again"
kill "$game_pid"
wait "$game_pid" 2>/dev/null
game_pid=

# --- The usage text stays until a key.
(cd "$work" && exec "$build/q7" --window '?' </dev/null >"$work/out" 2>"$work/err") &
game_pid=$!
find_window
sleep 2
kill -0 "$game_pid" 2>/dev/null || fail "the usage text went with its window before a key"
key space
for _ in $(seq 100); do
    kill -0 "$game_pid" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$game_pid" 2>/dev/null && fail "a key did not close the usage text's window"
wait "$game_pid"
status=$?
game_pid=
[ "$status" = 1 ] || fail "the usage text: status $status, want 1"
echo "PASS"
