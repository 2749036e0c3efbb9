#!/usr/bin/env bash
# The window on a desktop, in a private Xvfb with no window manager: where no display is,
# --window says so and ends with status 2 rather than playing unseen; the window carries the
# game's icon; F11 lays the picture out for the whole screen (and back) though no window
# manager answers; the usage text stays in the window until a key.
source "$(dirname "$0")/xvfb_lib.bash" "$@" xdotool xwd xprop xwininfo convert compare

# --- No display at all: SDL's drivers that draw nowhere are not taken unasked. (The limit only
# tells a hang from an answer; the answer comes at once.)
env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER timeout 60 "$build/q7" --window \
    </dev/null >"$work/out" 2>"$work/err"
status=$?
[ "$status" = 2 ] || fail "no display: status $status, want 2 (124: it ran unseen)"
grep -q "^q7: cannot open a window: no display" "$work/err" || fail "no display: no message"
[ ! -s "$work/out" ] || fail "no display: something on standard output"

start_xvfb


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
running "$game_pid" || fail "the usage text went with its window before a key"
# A key a second, until the window goes: one pressed while the tune still plays is the game's.
for _ in $(seq 20); do
    key space
    ended 1 && break
done
[ -z "$game_pid" ] || fail "a key did not close the usage text's window"
[ "$status" = 1 ] || fail "the usage text: status $status, want 1"
echo "PASS"
